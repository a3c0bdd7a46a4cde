#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/stack_reading.h"

// Reading the stack of a thread of a traced program, from outside it (Linux).
namespace glitchmill::posix {

// The frames of thread `thread`, stopped for its tracer (this thread), innermost first and at most
// kReadFrames, walked by the unwind data of the modules it has mapped (`.eh_frame`, which
// stripping keeps) and named by their symbols where the files have them. Empty when nothing
// could be read.
std::vector<StackFrame> ReadThreadStack(pid_t thread);

}  // namespace glitchmill::posix

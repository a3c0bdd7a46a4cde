#pragma once

#include "common/cancel_flag.h"
#include "platform/program_run.h"
#include "platform/watched_output.h"
#include "platform/win32/program_start_win32.h"

namespace glitchmill::win32 {

// Waits for a program started debugged by this thread (StartInJob), as RunProgram waits for a
// program, getting the debug events of every process it starts. Where one of them has an
// exception it does not handle (the second chance), the faulting thread's stack is read then, and
// kept if that process then ends with that exception's code; at the timeout, two samples 50 ms
// apart of the busiest thread of the latest-started live process give where it hangs. Every
// process of the run ends with it.
ProgramResult WaitForDebuggedProgram(StartedProgram& started, OutputReader& reader,
                                     WatchedOutput& watched, const ProgramRunRequest& request,
                                     const CancelFlag* cancel);

}  // namespace glitchmill::win32

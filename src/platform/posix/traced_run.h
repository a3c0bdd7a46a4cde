#pragma once

#include <sys/types.h>

#include "common/cancel_flag.h"
#include "platform/program_run.h"

namespace glitchmill::posix {

// Whether this system can trace a run's processes and read their stacks (Linux).
#ifdef __linux__
inline constexpr bool kCanTraceRuns = true;
#else
inline constexpr bool kCanTraceRuns = false;
#endif

// Waits for `program`, started traced by this thread (StartProgram) and stopped at its exec, as
// RunProgram waits for a program, following every process and thread it starts. Where one of them
// gets a crash's signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) its stack is
// read at that stop, and kept if the process then dies of that signal; at the timeout, two samples
// 50 ms apart of the busiest thread of the latest-started live process give where it hangs. Every
// process of the run ends with it, and with this process should it be killed outright.
ProgramResult WaitForTracedProgram(pid_t program, int output, const ProgramRunRequest& request,
                                   const CancelFlag* cancel);

}  // namespace glitchmill::posix

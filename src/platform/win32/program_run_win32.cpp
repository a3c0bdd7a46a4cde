#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_run.h"
#include "platform/run_limit.h"
#include "platform/watched_output.h"
#include "platform/win32/debugged_run_win32.h"
#include "platform/win32/program_start_win32.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

using win32::OwnedHandle;

// Waits for the program to end, for the timeout or for the cancel, whichever comes first: none
// when the program ended by itself.
std::optional<ProgramEnding> WaitForProgram(HANDLE process, const RunLimit& limit,
                                            const CancelFlag* cancel, std::string& failure) {
  const OwnedHandle cancelled(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const CancelFlag::Watch wakeOnCancel(cancel, [event = cancelled.Get()] { SetEvent(event); });
  for (;;) {
    if (const auto reached = limit.Reached()) return reached;
    const HANDLE waited[2] = {process, cancelled.Get()};
    const int left = limit.MillisecondsLeft();
    const DWORD woke = WaitForMultipleObjects(cancelled.Get() != nullptr ? 2 : 1, waited, FALSE,
                                              left < 0 ? INFINITE : static_cast<DWORD>(left));
    if (woke == WAIT_OBJECT_0) return std::nullopt;
    if (woke == WAIT_FAILED) {
      failure = win32::ErrorText(GetLastError());
      return ProgramEnding::NotStarted;
    }
  }
}

}  // namespace

ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel) {
  ProgramResult result;
  win32::StartedProgram started;
  result.Failure = win32::StartInJob(request, started, request.ReadStacks);
  if (!result.Failure.empty()) return result;

  WatchedOutput watched(request.WatchedText, request.KeptOutput);
  win32::OutputReader reader(started.output.Get(), watched);
  if (request.ReadStacks) return win32::WaitForDebuggedProgram(started, reader, watched, request, cancel);
  const std::optional<ProgramEnding> limited =
      WaitForProgram(started.process.Get(), RunLimit(request, cancel), cancel, result.Failure);
  if (limited) {
    result.Ending = *limited;
    if (started.inJob) TerminateJobObject(started.job.Get(), 1);
    TerminateProcess(started.process.Get(), 1);
    WaitForSingleObject(started.process.Get(), 10000);
  }
  // What the program left running ends with its job, and with the last writer the output ends:
  // everything in it was written before. A writer outside a job is not waited for long.
  if (started.inJob) TerminateJobObject(started.job.Get(), 1);
  reader.Stop(started.inJob ? 10000 : 200);
  result.OutputContained = watched.Seen();
  result.Output = watched.Kept();
  if (!limited) {
    DWORD code = 0;
    GetExitCodeProcess(started.process.Get(), &code);
    result.Code = code;
    result.Ending = code >= 0xC0000000u ? ProgramEnding::Crashed : ProgramEnding::Exited;
  }
  return result;
}

}  // namespace glitchmill

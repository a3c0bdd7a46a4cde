#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_run.h"
#include "platform/run_limit.h"
#include "platform/watched_output.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

// Closes a handle however the run ends.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// Reads the program's output on a thread of its own, blocked in ReadFile, so that the run's
// thread waits for the program and the cancel together and nothing waits on a tick. It ends when
// every writer has closed the pipe, or when told to stop.
class OutputReader {
 public:
  OutputReader(HANDLE pipe, WatchedOutput& watched) : pipe_(pipe), watched_(watched) {
    // A thread of the system's own: its handle is what a blocked read is called off by.
    thread_.Reset(CreateThread(nullptr, 0, &OutputReader::Read, this, 0, nullptr));
  }
  ~OutputReader() { Stop(0); }
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  // Waits up to `wait` milliseconds for the last writer to close the pipe, then stops reading.
  void Stop(DWORD wait) {
    if (thread_.Get() == nullptr || stopped_) return;
    stopped_ = true;
    if (WaitForSingleObject(thread_.Get(), wait) != WAIT_OBJECT_0) {
      stop_.store(true);
      // A read blocked on a writer that lives on (outside the job) is called off.
      do {
        CancelSynchronousIo(thread_.Get());
      } while (WaitForSingleObject(thread_.Get(), 10) == WAIT_TIMEOUT);
    }
  }

 private:
  static DWORD WINAPI Read(void* self) {
    auto& reader = *static_cast<OutputReader*>(self);
    char buffer[65536];
    DWORD got = 0;
    while (!reader.stop_.load() && ReadFile(reader.pipe_, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      reader.watched_.Take(std::string_view(buffer, got));
    }
    return 0;
  }

  HANDLE pipe_;
  WatchedOutput& watched_;
  std::atomic<bool> stop_{false};
  bool stopped_ = false;
  OwnedHandle thread_;
};

// The program's path quoted as Windows splits a command line, then the parameters as given.
std::wstring CommandLine(const ProgramRunRequest& request) {
  std::wstring line = L"\"" + win32::Wide(request.Program) + L"\"";
  if (!request.Parameters.empty()) line += L" " + win32::Wide(request.Parameters);
  return line;
}

// Starts the program suspended with SEM_NOGPFAULTERRORBOX in its error mode, so that a crash is
// not held by an error box until the timeout. A new process takes the error mode of the one that
// starts it, so the mode is this process's for the moment of the start only; the lock keeps runs
// started at once from putting back each other's mode too early.
bool CreateWithoutErrorBoxes(const std::wstring& program, std::wstring& commandLine,
                             const std::wstring& folder, STARTUPINFOW& startup,
                             PROCESS_INFORMATION& created) {
  static std::mutex errorModeLock;
  const std::lock_guard lock(errorModeLock);
  const UINT previous = GetErrorMode();
  SetErrorMode(previous | SEM_NOGPFAULTERRORBOX);
  const BOOL done = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                                   folder.empty() ? nullptr : folder.c_str(), &startup, &created);
  const DWORD error = GetLastError();
  SetErrorMode(previous);
  SetLastError(error);
  return done != FALSE;
}


// A program started while another run's inheritable pipe end is open would inherit it too, and
// that run's output would then never end before this program does. Runs in parallel therefore
// make their inheritable handles and start their programs one at a time.
std::mutex inheritableHandles;

// A started program, in a job of its own where the system allows one.
struct StartedProgram {
  OwnedHandle output;  // the read end of its output and error
  OwnedHandle process;
  OwnedHandle job;
  bool inJob = false;
};

// Starts the program with no input and its output into a fresh pipe, suspended until its job
// holds it. Empty, or why it could not be started.
std::string StartInJob(const ProgramRunRequest& request, StartedProgram& started) {
  std::unique_lock inheriting(inheritableHandles);
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // A large pipe: a chatty program then rarely waits for the reader.
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 20))
    return win32::ErrorText(GetLastError());
  started.output.Reset(readEnd);
  OwnedHandle programOutput(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle noInput(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));

  // Everything the program starts joins its job, and closing the job ends them all.
  started.job.Reset(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // A crash ends the program at once instead of waiting on an error box until the timeout.
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (started.job.Get() != nullptr) {
    SetInformationJobObject(started.job.Get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = noInput.Get();
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::wstring commandLine = CommandLine(request);
  const std::wstring program = win32::Wide(request.Program);
  const std::wstring folder = win32::Wide(request.WorkingFolder);
  PROCESS_INFORMATION created{};
  if (!CreateWithoutErrorBoxes(program, commandLine, folder, startup, created))
    return win32::ErrorText(GetLastError());
  started.process.Reset(created.hProcess);
  const OwnedHandle thread(created.hThread);
  // Without a job (the system refused one) the program alone can be ended.
  started.inJob = started.job.Get() != nullptr &&
                  AssignProcessToJobObject(started.job.Get(), started.process.Get());
  ResumeThread(thread.Get());
  return {};  // only the program holds the write end now
}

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
  StartedProgram started;
  result.Failure = StartInJob(request, started);
  if (!result.Failure.empty()) return result;

  WatchedOutput watched(request.WatchedText, request.KeptOutput);
  OutputReader reader(started.output.Get(), watched);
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

#include <windows.h>

#include <mutex>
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

// Reads what the pipe holds now, without waiting, and counts it in `read`; false once every
// writer has closed it.
bool ReadAvailable(HANDLE pipe, WatchedOutput& watched, std::size_t& read) {
  char buffer[65536];
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer < available ? sizeof buffer : available, &got,
                  nullptr) ||
        got == 0) {
      return false;
    }
    watched.Take(std::string_view(buffer, got));
    read += got;
  }
}

// The program's path quoted as Windows splits a command line, then the parameters as given.
std::wstring CommandLine(const ProgramRunRequest& request) {
  std::wstring line = L"\"" + win32::Wide(request.Program) + L"\"";
  if (!request.Parameters.empty()) line += L" " + win32::Wide(request.Parameters);
  return line;
}

// A program started while another run's inheritable pipe end is open would inherit it too, and
// that run's output would then never end before this program does. Runs in parallel therefore
// make their inheritable handles and start their programs one at a time.
std::mutex inheritableHandles;

}  // namespace

ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel) {
  ProgramResult result;
  std::unique_lock inheriting(inheritableHandles);
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // A large pipe: a chatty program then rarely waits for the reader.
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 20)) {
    result.Failure = win32::ErrorText(GetLastError());
    return result;
  }
  OwnedHandle output(readEnd);
  OwnedHandle programOutput(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle noInput(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));

  // Everything the program starts joins its job, and closing the job ends them all.
  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job.Get() != nullptr) {
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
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
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    result.Failure = win32::ErrorText(GetLastError());
    return result;
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  // Without a job (the system refused one) the program alone can be ended.
  const bool inJob = job.Get() != nullptr && AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());
  programOutput.Reset();  // only the program writes now
  noInput.Reset();
  inheriting.unlock();

  WatchedOutput watched(request.WatchedText);
  const RunLimit limit(request, cancel);
  bool outputOpen = true;
  bool ended = false;
  while (!ended) {
    if (const auto reached = limit.Reached()) {
      result.Ending = *reached;
      break;
    }
    std::size_t read = 0;
    if (outputOpen) outputOpen = ReadAvailable(output.Get(), watched, read);
    // Output that flows is read on at once; otherwise a short wait for the program.
    ended = WaitForSingleObject(process.Get(), read > 0 ? 0 : 20) == WAIT_OBJECT_0;
  }
  if (!ended) {
    if (inJob) TerminateJobObject(job.Get(), 1);
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 10000);
  }
  std::size_t rest = 0;
  if (outputOpen) ReadAvailable(output.Get(), watched, rest);
  // What the program left running ends with its job.
  if (inJob) TerminateJobObject(job.Get(), 1);
  result.OutputContained = watched.Seen();
  if (ended) {
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    result.Code = code;
    result.Ending = code >= 0xC0000000u ? ProgramEnding::Crashed : ProgramEnding::Exited;
  }
  return result;
}

}  // namespace glitchmill

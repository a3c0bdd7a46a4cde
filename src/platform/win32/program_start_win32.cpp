#include "platform/win32/program_start_win32.h"

#include <cwchar>
#include <mutex>
#include <vector>

#include "platform/win32/windows_text.h"

namespace glitchmill::win32 {
namespace {

// The program's path quoted as Windows splits a command line, then the parameters as given.
std::wstring CommandLine(const ProgramRunRequest& request) {
  std::wstring line = L"\"" + Wide(request.Program) + L"\"";
  if (!request.Parameters.empty()) line += L" " + Wide(request.Parameters);
  return line;
}

// Starts the program suspended with SEM_NOGPFAULTERRORBOX in its error mode, so that a crash is
// not held by an error box until the timeout. A new process takes the error mode of the one that
// starts it, so the mode is this process's for the moment of the start only; the lock keeps runs
// started at once from putting back each other's mode too early.
bool CreateWithoutErrorBoxes(const std::wstring& program, std::wstring& commandLine,
                             const std::wstring& folder, wchar_t* environment, DWORD flags,
                             STARTUPINFOW& startup, PROCESS_INFORMATION& created) {
  static std::mutex errorModeLock;
  const std::lock_guard lock(errorModeLock);
  const UINT previous = GetErrorMode();
  SetErrorMode(previous | SEM_NOGPFAULTERRORBOX);
  const BOOL done =
      CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | flags,
                     environment, folder.empty() ? nullptr : folder.c_str(), &startup, &created);
  const DWORD error = GetLastError();
  SetErrorMode(previous);
  SetLastError(error);
  return done != FALSE;
}


// A program started while another run's inheritable pipe end is open would inherit it too, and
// that run's output would then never end before this program does. Runs in parallel therefore
// make their inheritable handles and start their programs one at a time.
std::mutex inheritableHandles;

// This process's environment with `variables` over it (names compared without case, as Windows
// compares them), as CreateProcessW takes a block of it; empty for this process's own.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& variables) {
  if (variables.empty()) return {};
  std::vector<std::wstring> entries;
  if (wchar_t* own = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1)
      entries.emplace_back(entry);
    FreeEnvironmentStringsW(own);
  }
  for (const auto& [name, value] : variables) {
    const std::wstring wideName = Wide(name);
    std::erase_if(entries, [&](const std::wstring& entry) {
      // "=C:=C:\\" and the like keep the drives' folders: a name never starts with '='.
      const std::size_t equals = entry.find(L'=', 1);
      return equals == wideName.size() &&
             CompareStringOrdinal(entry.c_str(), static_cast<int>(equals), wideName.c_str(),
                                  static_cast<int>(equals), TRUE) == CSTR_EQUAL;
    });
    entries.push_back(wideName + L"=" + Wide(value));
  }
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

OutputReader::OutputReader(HANDLE pipe, WatchedOutput& watched) : pipe_(pipe), watched_(watched) {
  // A thread of the system's own: its handle is what a blocked read is called off by.
  thread_.Reset(CreateThread(nullptr, 0, &OutputReader::Read, this, 0, nullptr));
}

void OutputReader::Stop(DWORD wait) {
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

DWORD WINAPI OutputReader::Read(void* self) {
  auto& reader = *static_cast<OutputReader*>(self);
  char buffer[65536];
  DWORD got = 0;
  while (!reader.stop_.load() && ReadFile(reader.pipe_, buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
    reader.watched_.Take(std::string_view(buffer, got));
  }
  return 0;
}

std::string StartInJob(const ProgramRunRequest& request, StartedProgram& started, bool debugged) {
  std::unique_lock inheriting(inheritableHandles);
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // A large pipe: a chatty program then rarely waits for the reader.
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 20))
    return ErrorText(GetLastError());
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
  const std::wstring program = Wide(request.Program);
  const std::wstring folder = Wide(request.WorkingFolder);
  std::wstring environment = EnvironmentBlock(request.Environment);
  PROCESS_INFORMATION created{};
  // Debugged, each process it starts is debugged too, by this thread.
  if (!CreateWithoutErrorBoxes(program, commandLine, folder,
                               environment.empty() ? nullptr : environment.data(),
                               debugged ? DEBUG_PROCESS : 0, startup, created))
    return ErrorText(GetLastError());
  started.process.Reset(created.hProcess);
  const OwnedHandle thread(created.hThread);
  // Without a job (the system refused one) the program alone can be ended.
  started.inJob = started.job.Get() != nullptr &&
                  AssignProcessToJobObject(started.job.Get(), started.process.Get());
  ResumeThread(thread.Get());
  return {};  // only the program holds the write end now
}

}  // namespace glitchmill::win32

#include <windows.h>

#include <chrono>
#include <map>

#include "platform/crash_stack.h"
#include "platform/path_parts.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for the next debug event lasts, so that the timeout and a cancel are seen.
constexpr DWORD kEventWait = 100;

std::string ModuleName(HANDLE file, const std::string& fallback) {
  if (file == nullptr) return fallback;
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH * 2, 0);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH * 2) return fallback;
  return std::string(NamePart(win32::Utf8(std::wstring(path, length))));
}

}  // namespace

DebuggedRun RunUnderDebugger(const ProgramRunRequest& request, const CancelFlag* cancel) {
  DebuggedRun run;
  std::wstring commandLine = L"\"" + win32::Wide(request.Program) + L"\"";
  if (!request.Parameters.empty()) commandLine += L" " + win32::Wide(request.Parameters);
  const std::wstring folder = win32::Wide(request.WorkingFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  // Everything it starts joins a job that ends with it.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job != nullptr)
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  if (!CreateProcessW(win32::Wide(request.Program).c_str(), commandLine.data(), nullptr, nullptr,
                      FALSE, DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &created)) {
    if (job != nullptr) CloseHandle(job);
    run.Unavailable = "the program cannot be debugged: " + win32::ErrorText(GetLastError());
    return run;
  }
  if (job != nullptr) AssignProcessToJobObject(job, created.hProcess);
  CloseHandle(created.hThread);

  const auto deadline =
      request.Timeout ? std::optional(Clock::now() + *request.Timeout) : std::nullopt;
  std::map<std::uint64_t, std::string> modules;  // base address -> name
  bool ended = false;
  bool stopping = false;
  while (!ended) {
    if (!stopping && ((deadline && Clock::now() >= *deadline) || (cancel && cancel->Raised()))) {
      run.Ending = cancel && cancel->Raised() ? ProgramEnding::Cancelled : ProgramEnding::TimedOut;
      TerminateProcess(created.hProcess, 1);
      stopping = true;
    }
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, kEventWait)) continue;
    DWORD continuation = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        modules[reinterpret_cast<std::uintptr_t>(event.u.CreateProcessInfo.lpBaseOfImage)] =
            ModuleName(event.u.CreateProcessInfo.hFile, std::string(NamePart(request.Program)));
        break;
      case LOAD_DLL_DEBUG_EVENT:
        modules[reinterpret_cast<std::uintptr_t>(event.u.LoadDll.lpBaseOfDll)] =
            ModuleName(event.u.LoadDll.hFile, "");
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (event.u.Exception.dwFirstChance != 0) {
          // The loader's breakpoint is the debugger's; every other exception goes to the program
          // first, which may handle it.
          if (record.ExceptionCode != EXCEPTION_BREAKPOINT)
            continuation = DBG_EXCEPTION_NOT_HANDLED;
          break;
        }
        if (!stopping) {
          run.Ending = ProgramEnding::Crashed;
          run.Code = record.ExceptionCode;
          const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
          StackFrame frame;
          auto module = modules.upper_bound(address);
          if (module != modules.begin()) {
            --module;
            frame.Module = module->second;
            frame.Offset = address - module->first;
          }
          run.Frames.push_back(frame);
          TerminateProcess(created.hProcess, record.ExceptionCode);
          stopping = true;
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        if (!stopping) {
          run.Code = event.u.ExitProcess.dwExitCode;
          run.Ending = run.Code >= 0xC0000000u ? ProgramEnding::Crashed : ProgramEnding::Exited;
        }
        ended = true;
        break;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
  }
  CloseHandle(created.hProcess);
  if (job != nullptr) CloseHandle(job);
  return run;
}

}  // namespace glitchmill

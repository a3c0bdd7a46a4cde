#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <mutex>

#include "platform/crash_stack.h"
#include "platform/path_parts.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

using Clock = std::chrono::steady_clock;

// How long the wait for the next debug event may last: until the run's deadline, or for ever
// without one or once the program is being ended (its end is an event). A cancel wakes the wait
// with an event of its own.
DWORD EventWait(const std::optional<Clock::time_point>& deadline, bool stopping) {
  if (!deadline || stopping) return INFINITE;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// Enough frames to get past the system's own to the program's.
constexpr int kHangFrames = 32;

using ModuleBases = std::map<std::uint64_t, std::string>;  // base address -> name

StackFrame FrameAt(std::uint64_t address, const ModuleBases& modules) {
  StackFrame frame;
  auto module = modules.upper_bound(address);
  if (module != modules.begin()) {
    --module;
    frame.Module = module->second;
    frame.Offset = address - module->first;
  }
  return frame;
}

// Where a hanging program's main thread is: it is stopped, its stack walked by the unwind data of
// the modules it has loaded, and left stopped for the end that follows. Empty when the walk fails.
std::vector<StackFrame> HangFrames(HANDLE process, HANDLE thread, const ModuleBases& modules) {
  std::vector<StackFrame> frames;
#if defined(_M_X64) || defined(__x86_64__)
  if (SuspendThread(thread) == static_cast<DWORD>(-1)) return frames;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  if (!GetThreadContext(thread, &context)) return frames;
  // The symbol handler serves one thread at a time; a hunt reads sites on several.
  static std::mutex symbolHandler;
  const std::lock_guard lock(symbolHandler);
  // Invading the process loads every module it has, for their unwind data.
  if (!SymInitializeW(process, nullptr, TRUE)) return frames;
  STACKFRAME64 walk{};
  walk.AddrPC.Offset = context.Rip;
  walk.AddrPC.Mode = AddrModeFlat;
  walk.AddrStack.Offset = context.Rsp;
  walk.AddrStack.Mode = AddrModeFlat;
  walk.AddrFrame.Offset = context.Rbp;
  walk.AddrFrame.Mode = AddrModeFlat;
  while (frames.size() < kHangFrames &&
         StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, thread, &walk, &context, nullptr,
                     SymFunctionTableAccess64, SymGetModuleBase64, nullptr) &&
         walk.AddrPC.Offset != 0) {
    frames.push_back(FrameAt(walk.AddrPC.Offset, modules));
  }
  SymCleanup(process);
#endif
  return frames;
}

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

  const auto deadline =
      request.Timeout ? std::optional(Clock::now() + *request.Timeout) : std::nullopt;
  ModuleBases modules;
  bool ended = false;
  bool stopping = false;
  // The breakpoint a cancel makes in the program is a debug event: it ends the wait below.
  const CancelFlag::Watch wake(cancel, [process = created.hProcess] { DebugBreakProcess(process); });
  while (!ended) {
    if (!stopping && ((deadline && Clock::now() >= *deadline) || (cancel && cancel->Raised()))) {
      run.Ending = cancel && cancel->Raised() ? ProgramEnding::Cancelled : ProgramEnding::TimedOut;
      if (run.Ending == ProgramEnding::TimedOut)
        run.Frames = HangFrames(created.hProcess, created.hThread, modules);
      TerminateProcess(created.hProcess, 1);
      stopping = true;
    }
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, EventWait(deadline, stopping))) continue;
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
          run.Frames.push_back(
              FrameAt(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress), modules));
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
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  if (job != nullptr) CloseHandle(job);
  return run;
}

}  // namespace glitchmill

#include "platform/win32/debugged_run_win32.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "common/ascii_case.h"
#include "platform/path_parts.h"
#include "platform/run_limit.h"
#include "platform/win32/windows_text.h"

namespace glitchmill::win32 {
namespace {

using namespace std::chrono_literals;

// How far apart the two samples of a hang are: long enough for a loop to move on, short enough
// not to add to the timeout a user waits for.
constexpr auto kSampleGap = 50ms;

// How soon a cancelled run is ended, at the latest.
constexpr auto kCancelLook = 50ms;

using ModuleBases = std::map<std::uint64_t, std::string>;  // base address -> name

// A process of the run, as its debug events told of it. The handles are the system's, closed by
// it once the process has exited.
struct DebuggedProcess {
  HANDLE Process = nullptr;
  std::uint64_t Started = 0;  // the order it was seen in
  std::string Image;          // its executable's name
  ModuleBases Modules;
  std::map<DWORD, HANDLE> Threads;
};

std::string ModuleName(HANDLE file, const std::string& fallback) {
  if (file == nullptr) return fallback;
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH * 2, 0);
  CloseHandle(file);
  if (length == 0 || length >= MAX_PATH * 2) return fallback;
  return std::string(NamePart(Utf8(std::wstring(path, length))));
}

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

// The stack of `thread`, stopped (by a debug event, or suspended), walked by the unwind data of
// the modules its process has loaded; each frame's function start from the same data. Empty when
// the walk fails.
std::vector<StackFrame> ReadStack([[maybe_unused]] HANDLE process, [[maybe_unused]] HANDLE thread,
                                  [[maybe_unused]] const ModuleBases& modules) {
  std::vector<StackFrame> frames;
#if defined(_M_X64) || defined(__x86_64__)
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  if (!GetThreadContext(thread, &context)) return frames;
  // The symbol handler serves one thread at a time; a hunt reads stacks on several.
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
  while (frames.size() < kReadFrames &&
         StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, thread, &walk, &context, nullptr,
                     SymFunctionTableAccess64, SymGetModuleBase64, nullptr) &&
         walk.AddrPC.Offset != 0) {
    // A caller's frame is the call, the instruction before the one it returns to.
    const std::uint64_t address = frames.empty() ? walk.AddrPC.Offset : walk.AddrPC.Offset - 1;
    StackFrame frame = FrameAt(address, modules);
    const DWORD64 base = SymGetModuleBase64(process, address);
    const auto* function =
        static_cast<const RUNTIME_FUNCTION*>(SymFunctionTableAccess64(process, address));
    if (function != nullptr && base != 0 && address - base >= function->BeginAddress)
      frame.FunctionStart = frame.Offset - (address - base - function->BeginAddress);
    frames.push_back(std::move(frame));
  }
  SymCleanup(process);
#endif
  return frames;
}

std::uint64_t BusyTime(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return ticks(kernel) + ticks(user);
}

// The debugger: this thread, which started the program, handles every debug event of the run.
class Debugger {
 public:
  Debugger(StartedProgram& started, const ProgramRunRequest& request, const CancelFlag* cancel)
      : started_(started), limit_(request, cancel), cancel_(cancel) {}

  void Run();
  std::optional<ProgramEnding> Limit() const { return reached_; }
  bool ProgramEnded() const { return programEnded_; }
  DWORD ProgramCode() const { return programCode_; }
  StackReading Reading() const { return reading_; }
  std::string Failure() const { return failure_; }

 private:
  DWORD Handle(const DEBUG_EVENT& event);
  StackReading ReadCrash(const DEBUG_EVENT& event);
  void SampleHang();
  void EndAll();

  StartedProgram& started_;
  RunLimit limit_;
  const CancelFlag* cancel_;
  std::map<DWORD, DebuggedProcess> processes_;
  std::uint64_t seen_ = 0;
  DWORD programId_ = 0;
  std::map<DWORD, StackReading> pending_;  // process -> what was read at its unhandled exception
  StackReading reading_;
  std::optional<ProgramEnding> reached_;
  bool ending_ = false;
  bool programEnded_ = false;
  DWORD programCode_ = 0;
  std::string failure_;
};

void Debugger::Run() {
  programId_ = GetProcessId(started_.process.Get());
  bool anyProcess = true;
  while (anyProcess) {
    if (!ending_) {
      if (const std::optional<ProgramEnding> reached = limit_.Reached()) {
        reached_ = reached;
        if (*reached == ProgramEnding::TimedOut) SampleHang();
        EndAll();
      }
    }
    int left = ending_ ? -1 : limit_.MillisecondsLeft();
    // A wait for debug events cannot also wait for an event of ours, so a cancel is looked at
    // between waits. Waking the wait from the cancelling thread instead, by a breakpoint put
    // into the program, is a call into another process made under the flag's lock: Wine answers
    // it only once that process runs, which it does not while it waits at a debug event for a
    // debugger that is itself waiting for the lock (to watch the flag for its own run).
    if (!ending_ && cancel_ != nullptr && (left < 0 || left > kCancelLook.count()))
      left = static_cast<int>(kCancelLook.count());
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, left < 0 ? INFINITE : static_cast<DWORD>(left))) {
      if (GetLastError() == ERROR_SEM_TIMEOUT || GetLastError() == WAIT_TIMEOUT) continue;
      failure_ = ErrorText(GetLastError());
      break;
    }
    const DWORD continuation = Handle(event);
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
    anyProcess = !processes_.empty() || !programEnded_;
  }
}

DWORD Debugger::Handle(const DEBUG_EVENT& event) {
  DebuggedProcess& process = processes_[event.dwProcessId];
  switch (event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT: {
      const CREATE_PROCESS_DEBUG_INFO& info = event.u.CreateProcessInfo;
      process.Process = info.hProcess;
      process.Started = ++seen_;
      process.Image = ModuleName(info.hFile, "");
      process.Modules[reinterpret_cast<std::uintptr_t>(info.lpBaseOfImage)] = process.Image;
      process.Threads[event.dwThreadId] = info.hThread;
      return DBG_CONTINUE;
    }
    case CREATE_THREAD_DEBUG_EVENT:
      process.Threads[event.dwThreadId] = event.u.CreateThread.hThread;
      return DBG_CONTINUE;
    case EXIT_THREAD_DEBUG_EVENT:
      process.Threads.erase(event.dwThreadId);
      return DBG_CONTINUE;
    case LOAD_DLL_DEBUG_EVENT:
      process.Modules[reinterpret_cast<std::uintptr_t>(event.u.LoadDll.lpBaseOfDll)] =
          ModuleName(event.u.LoadDll.hFile, "");
      return DBG_CONTINUE;
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      if (event.u.Exception.dwFirstChance != 0) {
        // The loader's breakpoints and a cancel's are the debugger's; every other exception goes
        // to the program first, which may handle it.
        const bool breakpoint = record.ExceptionCode == EXCEPTION_BREAKPOINT ||
                                record.ExceptionCode == 0x4000001F;  // a 32-bit process's
        return breakpoint ? DBG_CONTINUE : DBG_EXCEPTION_NOT_HANDLED;
      }
      if (!ending_) pending_[event.dwProcessId] = ReadCrash(event);
      // Unhandled a second time, the system ends the process with the exception's code.
      return DBG_EXCEPTION_NOT_HANDLED;
    }
    case EXIT_PROCESS_DEBUG_EVENT: {
      const DWORD code = event.u.ExitProcess.dwExitCode;
      const auto pending = pending_.find(event.dwProcessId);
      if (pending != pending_.end() && pending->second.Code == code) {
        const bool program = event.dwProcessId == programId_;
        if (program || !reading_.Read() || reading_.FromChildProcess) {
          reading_ = pending->second;
          reading_.FromChildProcess = !program;
        }
      }
      pending_.erase(event.dwProcessId);
      processes_.erase(event.dwProcessId);
      if (event.dwProcessId == programId_) {
        programEnded_ = true;
        programCode_ = code;
        // Nothing the program started outlives it.
        if (!ending_) EndAll();
      }
      return DBG_CONTINUE;
    }
    default:
      return DBG_CONTINUE;
  }
}

StackReading Debugger::ReadCrash(const DEBUG_EVENT& event) {
  const DebuggedProcess& process = processes_[event.dwProcessId];
  const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
  StackReading reading;
  reading.Code = record.ExceptionCode;
  const auto thread = process.Threads.find(event.dwThreadId);
  if (thread != process.Threads.end())
    reading.Frames = ReadStack(process.Process, thread->second, process.Modules);
  if (reading.Frames.empty())
    reading.Frames.push_back(
        FrameAt(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress), process.Modules));
  if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
       record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
      record.NumberParameters >= 2) {
    reading.FaultAddress = record.ExceptionInformation[1];
    switch (record.ExceptionInformation[0]) {
      case 0:
        reading.Access = FaultAccess::Read;
        break;
      case 1:
        reading.Access = FaultAccess::Write;
        break;
      case 8:
        reading.Access = FaultAccess::Execute;
        break;
      default:
        break;
    }
  }
  reading.StackOverflow = record.ExceptionCode == EXCEPTION_STACK_OVERFLOW;
  return reading;
}

void Debugger::SampleHang() {
  // The console host the system starts beside a console program is not the run's.
  const auto consoleHost = [](const DebuggedProcess& process) {
    return AsciiLowercase(process.Image) == "conhost.exe";
  };
  const DebuggedProcess* latest = nullptr;
  for (const auto& [id, process] : processes_)
    if (process.Process != nullptr && !consoleHost(process) &&
        (latest == nullptr || process.Started > latest->Started))
      latest = &process;
  if (latest == nullptr || latest->Threads.empty()) return;
  HANDLE busiest = nullptr;
  std::uint64_t most = 0;
  for (const auto& [id, thread] : latest->Threads) {
    const std::uint64_t busy = BusyTime(thread);
    if (busiest == nullptr || busy > most) {
      busiest = thread;
      most = busy;
    }
  }
  const auto sample = [&] {
    std::vector<StackFrame> frames;
    if (SuspendThread(busiest) == static_cast<DWORD>(-1)) return frames;
    frames = ReadStack(latest->Process, busiest, latest->Modules);
    ResumeThread(busiest);
    return frames;
  };
  const std::vector<StackFrame> first = sample();
  if (first.empty()) return;
  std::this_thread::sleep_for(kSampleGap);
  const std::vector<StackFrame> second = sample();
  reading_ = {};
  reading_.Frames = second.empty() ? first : CommonFrames(first, second);
  reading_.FromChildProcess = latest->Process != started_.process.Get() &&
                              GetProcessId(latest->Process) != programId_;
}

void Debugger::EndAll() {
  ending_ = true;
  if (started_.inJob) TerminateJobObject(started_.job.Get(), 1);
  for (const auto& [id, process] : processes_)
    if (process.Process != nullptr) TerminateProcess(process.Process, 1);
  TerminateProcess(started_.process.Get(), 1);
}

}  // namespace

ProgramResult WaitForDebuggedProgram(StartedProgram& started, OutputReader& reader,
                                     WatchedOutput& watched, const ProgramRunRequest& request,
                                     const CancelFlag* cancel) {
  Debugger debugger(started, request, cancel);
  debugger.Run();
  ProgramResult result;
  result.Failure = debugger.Failure();
  if (!debugger.ProgramEnded()) {
    // The wait failed: what is left is ended, and no longer debugged.
    if (started.inJob) TerminateJobObject(started.job.Get(), 1);
    TerminateProcess(started.process.Get(), 1);
    DebugActiveProcessStop(GetProcessId(started.process.Get()));
  }
  if (started.inJob) TerminateJobObject(started.job.Get(), 1);
  reader.Stop(started.inJob ? 10000 : 200);
  result.OutputContained = watched.Seen();
  result.Output = watched.Kept();
  if (debugger.Limit()) {
    result.Ending = *debugger.Limit();
  } else if (!debugger.ProgramEnded()) {
    result.Ending = ProgramEnding::NotStarted;
  } else {
    result.Code = debugger.ProgramCode();
    result.Ending = result.Code >= 0xC0000000u ? ProgramEnding::Crashed : ProgramEnding::Exited;
  }
  result.Stack = debugger.Reading();
  KeepStackOfEnding(result);
  return result;
}

}  // namespace glitchmill::win32

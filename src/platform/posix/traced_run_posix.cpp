#include "platform/posix/traced_run.h"

#ifdef __linux__

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/leftover_processes.h"
#include "platform/posix/program_start.h"
#include "platform/posix/run_children.h"
#include "platform/posix/run_guard.h"
#include "platform/posix/run_watches.h"
#include "platform/posix/stack_unwinding.h"

namespace glitchmill::posix {
namespace {

using namespace std::chrono_literals;

// How far apart the two samples of a hang are: long enough for a loop to move on, short enough
// not to add to the timeout a user waits for.
constexpr auto kSampleGap = 50ms;

bool CrashSignal(int signal) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

void Continue(pid_t thread, int signal) {
  ::ptrace(PTRACE_CONT, thread, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
}

// The process a thread belongs to.
pid_t ProcessOf(pid_t thread) {
  std::ifstream status("/proc/" + std::to_string(thread) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Tgid:")) return static_cast<pid_t>(std::stol(line.substr(5)));
  }
  return thread;
}

// The processor time a thread has had, in ticks.
unsigned long long BusyTime(pid_t process, pid_t thread) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                     "/stat");
  std::string line;
  std::getline(stat, line);
  // After the name, which may hold anything: state is field 3, utime and stime fields 14 and 15.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) system = std::stoull(field);
  }
  return user + system;
}

// Where a stopped thread is: its instruction and its stack pointer; zeros where unknown.
struct Place {
  std::uint64_t Instruction = 0;
  std::uint64_t Stack = 0;
};

Place PlaceOf(pid_t thread) {
#if defined(__x86_64__)
  user_regs_struct registers{};
  if (::ptrace(PTRACE_GETREGS, thread, nullptr, &registers) != 0) return {};
  return {registers.rip, registers.rsp};
#else
  (void)thread;
  return {};
#endif
}

// How near the stack pointer a fault must be to be taken for a stack overflow: a frame's worth of
// locals below it, as a function touches its new frame.
constexpr std::uint64_t kOverflowReach = 64 * 1024;

// A thread of the run, traced.
struct Tracee {
  pid_t Process = 0;
  std::uint64_t Started = 0;  // the order it was seen in
  bool Fresh = true;          // its first stop, a SIGSTOP of the tracing, is still to come
};

// The tracer: this thread, the program's parent, waits for every stop and end of the run's
// threads and lets each go on.
class Tracer {
 public:
  Tracer(pid_t program, WatchedRun& watcher) : program_(program), watcher_(watcher) {}

  void Run();
  int ProgramStatus() const { return programStatus_; }
  bool ProgramEnded() const { return programEnded_; }
  StackReading Reading() const { return reading_; }

 private:
  void Add(pid_t thread, pid_t process);
  void Stopped(pid_t thread, int status);
  void Ended(pid_t thread, int status);
  StackReading ReadCrash(pid_t thread, int signal, const siginfo_t& info) const;
  void SampleHang();
  std::vector<StackFrame> Sample(pid_t process, pid_t thread, bool goOn);
  void EndAll();

  pid_t program_;
  WatchedRun& watcher_;
  std::map<pid_t, Tracee> tracees_;
  std::uint64_t seen_ = 0;
  std::map<pid_t, StackReading> pending_;  // process -> what was read at its crash's signal
  StackReading reading_;
  bool ending_ = false;
  bool programEnded_ = false;
  int programStatus_ = 0;
};

void Tracer::Add(pid_t thread, pid_t process) {
  tracees_[thread] = {process, ++seen_, true};
  // Kept from the ending of leftovers, which would reap it and its events from under us.
  RunChildren& children = OwnChildren();
  const std::lock_guard lock(children.lock);
  children.waitedFor.insert(thread);
}

void Tracer::Run() {
  int status = 0;
  // The exec's stop: the program has not run an instruction of its own yet.
  if (::waitpid(program_, &status, __WALL) != program_) return;
  if (!WIFSTOPPED(status)) {
    programEnded_ = true;
    programStatus_ = status;
    return;
  }
  tracees_[program_] = {program_, ++seen_, false};
  const long follow = PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                      PTRACE_O_TRACEEXEC;
  // Every traced process is killed when its tracer ends, however this process ends.
  if (::ptrace(PTRACE_SETOPTIONS, program_, nullptr,
               reinterpret_cast<void*>(follow | PTRACE_O_EXITKILL)) != 0)
    ::ptrace(PTRACE_SETOPTIONS, program_, nullptr, reinterpret_cast<void*>(follow));
  Continue(program_, 0);
  watcher_.Start();
  while (!tracees_.empty()) {
    // Only this thread's tracees: other runs are traced by other threads.
    const pid_t thread = ::waitpid(-1, &status, __WALL | __WNOTHREAD);
    if (thread < 0) {
      if (errno == EINTR) continue;
      break;  // none left to wait for
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      Ended(thread, status);
    } else if (WIFSTOPPED(status)) {
      Stopped(thread, status);
    }
    if (!ending_) {
      if (const std::optional<ProgramEnding> limit = watcher_.Limit()) {
        if (*limit == ProgramEnding::TimedOut) SampleHang();
        EndAll();
      }
    }
  }
  for (const auto& [thread, tracee] : tracees_) StrikeOff(thread);
}

void Tracer::Stopped(pid_t thread, int status) {
  int signal = WSTOPSIG(status);
  const int event = status >> 16;
  auto tracee = tracees_.find(thread);
  if (tracee == tracees_.end()) {
    // A new thread's first stop can come before its parent's event.
    Add(thread, ProcessOf(thread));
    tracee = tracees_.find(thread);
  }
  if (event != 0) {
    unsigned long message = 0;
    ::ptrace(PTRACE_GETEVENTMSG, thread, nullptr, &message);
    const auto started = static_cast<pid_t>(message);
    if ((event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK) &&
        !tracees_.contains(started)) {
      Add(started, started);
    } else if (event == PTRACE_EVENT_CLONE && !tracees_.contains(started)) {
      Add(started, ProcessOf(started));
    } else if (event == PTRACE_EVENT_EXEC && started != thread) {
      // The thread that called exec took the process's number; its own is gone without a word.
      tracees_.erase(started);
      StrikeOff(started);
    }
    Continue(thread, 0);
    return;
  }
  if (signal == SIGSTOP && tracee->second.Fresh) {
    tracee->second.Fresh = false;
    Continue(thread, 0);
    return;
  }
  siginfo_t info{};
  if (::ptrace(PTRACE_GETSIGINFO, thread, nullptr, &info) != 0) {
    // A group stop: a traced program is not kept stopped.
    Continue(thread, 0);
    return;
  }
  if (signal == SIGSTOP && watcher_.Limit()) {
    signal = 0;  // the watcher's, to wake this thread
  } else if (CrashSignal(signal) && !ending_) {
    pending_[tracee->second.Process] = ReadCrash(thread, signal, info);
  }
  Continue(thread, signal);
}

void Tracer::Ended(pid_t thread, int status) {
  const auto tracee = tracees_.find(thread);
  if (tracee == tracees_.end()) return;
  const pid_t process = tracee->second.Process;
  tracees_.erase(tracee);
  StrikeOff(thread);
  // A crash's reading counts once its process died of that signal; a program that handled it
  // and went on was not where it crashed.
  const auto pending = pending_.find(process);
  if (pending != pending_.end() && WIFSIGNALED(status) &&
      pending->second.Code == static_cast<std::uint32_t>(WTERMSIG(status))) {
    if (process == program_ || !reading_.Read() || reading_.FromChildProcess) {
      reading_ = pending->second;
      reading_.FromChildProcess = process != program_;
    }
    pending_.erase(pending);
  }
  if (thread == program_) {
    programEnded_ = true;
    programStatus_ = status;
    // Nothing the program started outlives it.
    if (!ending_) EndAll();
  }
}

StackReading Tracer::ReadCrash(pid_t thread, int signal, const siginfo_t& info) const {
  StackReading reading;
  reading.Code = static_cast<std::uint32_t>(signal);
  reading.Frames = ReadThreadStack(thread);
  // A fault's own signal (not one sent) says where the access went.
  const bool fault =
      signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
  if (fault && info.si_code > 0) {
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(info.si_addr);
    reading.FaultAddress = address;
    const Place place = PlaceOf(thread);
    if (signal == SIGSEGV && address == place.Instruction && address != 0)
      reading.Access = FaultAccess::Execute;
    reading.StackOverflow = signal == SIGSEGV && place.Stack != 0 &&
                            address + kOverflowReach >= place.Stack &&
                            address <= place.Stack + kOverflowReach;
  }
  return reading;
}

void Tracer::SampleHang() {
  // The latest-started process still running, by its first thread (a process whose first
  // thread ended goes by its latest).
  pid_t process = 0;
  std::uint64_t latest = 0;
  bool byLeader = false;
  for (const auto& [thread, tracee] : tracees_) {
    const bool leader = thread == tracee.Process;
    if ((leader && !byLeader) || (leader == byLeader && tracee.Started > latest)) {
      latest = tracee.Started;
      process = tracee.Process;
      byLeader = leader;
    }
  }
  if (process == 0) return;
  pid_t busiest = 0;
  unsigned long long most = 0;
  for (const auto& [thread, tracee] : tracees_) {
    if (tracee.Process != process) continue;
    const unsigned long long busy = BusyTime(process, thread);
    if (busiest == 0 || busy > most) {
      busiest = thread;
      most = busy;
    }
  }
  const std::vector<StackFrame> first = Sample(process, busiest, true);
  if (first.empty()) return;
  std::this_thread::sleep_for(kSampleGap);
  const std::vector<StackFrame> second = Sample(process, busiest, false);
  reading_ = {};
  reading_.Frames = second.empty() ? first : CommonFrames(first, second);
  reading_.FromChildProcess = process != program_;
}

std::vector<StackFrame> Tracer::Sample(pid_t process, pid_t thread, bool goOn) {
  if (::syscall(SYS_tgkill, process, thread, SIGSTOP) != 0) return {};
  for (;;) {
    int status = 0;
    if (::waitpid(thread, &status, __WALL) != thread) return {};
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      Ended(thread, status);
      return {};
    }
    if (WIFSTOPPED(status) && WSTOPSIG(status) == SIGSTOP && (status >> 16) == 0) {
      std::vector<StackFrame> frames = ReadThreadStack(thread);
      if (goOn) Continue(thread, 0);
      return frames;
    }
    Stopped(thread, status);
  }
}

void Tracer::EndAll() {
  ending_ = true;
  ::kill(-program_, SIGKILL);
  // Not reaped by us yet, so none of these numbers can have gone to another process.
  for (const auto& [thread, tracee] : tracees_) ::kill(thread, SIGKILL);
}

}  // namespace

ProgramResult WaitForTracedProgram(pid_t program, int output, const ProgramRunRequest& request,
                                   const CancelFlag* cancel) {
  WatchedRun watcher(program, output, request, cancel);
  Tracer tracer(program, watcher);
  tracer.Run();
  if (!tracer.ProgramEnded()) {
    // The wait failed: the program is ended and reaped like any.
    ::kill(-program, SIGKILL);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, __WALL);
  }
  ReleaseGroup(program);
  StrikeOff(program);
  watcher.Finish();
  EndLeftoverProcesses();
  ProgramResult result = ResultOf(tracer.ProgramStatus(), watcher.Limit(),
                                  tracer.ProgramEnded() ? "" : std::strerror(ECHILD),
                                  watcher.Output());
  result.Stack = tracer.Reading();
  KeepStackOfEnding(result);
  return result;
}

}  // namespace glitchmill::posix

#endif

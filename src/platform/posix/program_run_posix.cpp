#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/leftover_processes.h"
#include "platform/posix/run_children.h"
#include "platform/processes.h"
#include "platform/program_run.h"
#include "platform/run_limit.h"
#include "platform/watched_output.h"

extern char** environ;

namespace glitchmill {
namespace {

// A pipe whose ends close however the run ends.
struct OwnedPipe {
  OwnedPipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
  }
  ~OwnedPipe() {
    CloseRead();
    CloseWrite();
  }
  OwnedPipe(const OwnedPipe&) = delete;
  OwnedPipe& operator=(const OwnedPipe&) = delete;
  bool Made() const { return ends[0] >= 0; }
  void CloseRead() {
    if (ends[0] >= 0) ::close(ends[0]);
    ends[0] = -1;
  }
  void CloseWrite() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
  int ends[2];
};

// Everything the started child needs, prepared before it starts: between vfork and exec the
// child shares this process's memory and may only make system calls.
struct ChildPlan {
  const char* path;
  char* const* argv;
  int output;
  const char* folder;  // null: this process's own
  pid_t parent;
};

[[noreturn]] void BecomeProgram(const ChildPlan& plan, volatile int& startError) {
  // A group of its own, which ends with everything in it.
  ::setpgid(0, 0);
#ifdef __linux__
  // Ended with us, should we be killed outright (SIGKILL leaves no time to end runs).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != plan.parent) ::_exit(127);
#endif
  const int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(plan.output, 1) < 0 ||
      ::dup2(plan.output, 2) < 0 || (plan.folder != nullptr && ::chdir(plan.folder) != 0)) {
    startError = errno;
    ::_exit(127);
  }
  // The signals as a fresh program expects them: none of our handlers (they would run in our
  // memory), nothing ignored, nothing blocked.
  struct sigaction fresh {};
  fresh.sa_handler = SIG_DFL;
  sigemptyset(&fresh.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL)
      ::sigaction(signal, &fresh, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(plan.path, plan.argv, environ);
  startError = errno;
  ::_exit(127);
}

// Starts the program as a child listed among those waited for; 0 and the reason when it could
// not be started.
pid_t StartProgram(const ChildPlan& plan, int& failure) {
  // No signal handler of ours may run in the child while it shares our memory.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  volatile int startError = 0;
  posix::RunChildren& children = posix::OwnChildren();
  std::unique_lock listing(children.lock);
  const pid_t child = ::vfork();
  if (child == 0) BecomeProgram(plan, startError);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (child < 0) {
    failure = errno;
    return 0;
  }
  if (startError != 0) {
    listing.unlock();
    int status = 0;
    ::waitpid(child, &status, 0);
    failure = startError;
    return 0;
  }
  children.waitedFor.insert(child);
  return child;
}

void StrikeOff(pid_t reaped) {
  posix::RunChildren& children = posix::OwnChildren();
  const std::lock_guard lock(children.lock);
  children.waitedFor.erase(reaped);
}

// Becomes readable when the child ends: a pidfd where the kernel has them (Linux 5.3 and
// later), otherwise a pipe that a thread blocked in waitid (which leaves the child to be reaped)
// writes to.
class ChildEnding {
 public:
  explicit ChildEnding(pid_t child) {
#if defined(__linux__) && defined(SYS_pidfd_open)
    fd_ = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd_ >= 0) {
      ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
      return;
    }
#endif
    if (!told_.Made()) return;
    fd_ = told_.ends[0];
    waiter_ = std::thread([child, write = told_.ends[1]] {
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
             errno == EINTR) {
      }
      const char byte = 1;
      [[maybe_unused]] const auto written = ::write(write, &byte, 1);
    });
  }
  ~ChildEnding() {
    if (waiter_.joinable()) {
      waiter_.join();  // the child has ended by now: it was reaped or ended with its group
    } else if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  ChildEnding(const ChildEnding&) = delete;
  ChildEnding& operator=(const ChildEnding&) = delete;

  int Fd() const { return fd_; }

 private:
  OwnedPipe told_;
  int fd_ = -1;
  std::thread waiter_;
};

// Ends the whole group the program leads: the program and everything it started.
void EndGroup(pid_t leader) { ::kill(-leader, SIGKILL); }

enum class OutputState { Open, Empty, Closed };

// Reads once from the output: Closed once every writer has closed it, Empty when a pipe that
// does not block holds nothing now.
OutputState ReadOutput(int output, WatchedOutput& watched) {
  char buffer[65536];
  const ssize_t got = ::read(output, buffer, sizeof buffer);
  if (got > 0) {
    watched.Take(std::string_view(buffer, static_cast<std::size_t>(got)));
    return OutputState::Open;
  }
  if (got < 0 && errno == EINTR) return OutputState::Open;
  return got < 0 && errno == EAGAIN ? OutputState::Empty : OutputState::Closed;
}

// The program's name and its parameters split as Windows programs split them, as execve takes
// them; `argv` points into `arguments`.
struct ArgumentVector {
  explicit ArgumentVector(const ProgramRunRequest& request) : arguments{request.Program} {
    for (auto& argument : SplitCommandLine(request.Parameters))
      arguments.push_back(std::move(argument));
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
  }
  std::vector<std::string> arguments;
  std::vector<char*> argv;
};

// How the wait for a started program ended.
struct Waited {
  std::optional<ProgramEnding> limit;  // the cancel or the timeout came first
  int status = 0;                      // the program's, when it ended by itself
  std::string failure;                 // the wait itself failed
};

// Waits for the program to end, reading its output as it comes, until it ends, the timeout
// passes or `woken` (the cancel's pipe) is written. The program is reaped either way.
Waited WaitForProgram(pid_t program, int output, int woken, const RunLimit& limit,
                      std::optional<std::chrono::milliseconds> interruptGrace,
                      WatchedOutput& watched) {
  using Clock = std::chrono::steady_clock;
  Waited waited;
  bool ended = false;
  std::optional<Clock::time_point> graceEnds;
  {
    const ChildEnding ending(program);
    bool outputOpen = true;
    while (!ended) {
      const std::optional<ProgramEnding> reached = limit.Reached();
      if (reached == ProgramEnding::TimedOut && interruptGrace && !graceEnds) {
        // Interrupted first, the program may still say where it was.
        ::kill(program, SIGINT);
        graceEnds = Clock::now() + *interruptGrace;
        waited.limit = reached;
      } else if (reached && (!graceEnds || reached == ProgramEnding::Cancelled ||
                             Clock::now() >= *graceEnds)) {
        waited.limit = reached;
        break;
      }
      pollfd ready[3] = {{ending.Fd(), POLLIN, 0}, {woken, POLLIN, 0}, {output, POLLIN, 0}};
      // Without a way to see the child end, it is looked at every few milliseconds.
      const int wait =
          graceEnds ? static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                          0, std::chrono::ceil<std::chrono::milliseconds>(*graceEnds - Clock::now())
                                 .count()))
                    : limit.MillisecondsLeft();
      if (::poll(ready, outputOpen ? 3 : 2,
                 ending.Fd() >= 0 ? wait : (wait < 0 || wait > 5 ? 5 : wait)) < 0 &&
          errno != EINTR) {
        waited.failure = std::strerror(errno);
        break;
      }
      if (outputOpen && ready[2].revents != 0)
        outputOpen = ReadOutput(output, watched) != OutputState::Closed;
      if (ready[0].revents != 0 || ending.Fd() < 0)
        ended = ::waitpid(program, &waited.status, WNOHANG) == program;
    }
    EndGroup(program);
    if (!ended) ::waitpid(program, &waited.status, 0);
  }
  StrikeOff(program);
  // What is still in the pipe was written before the program ended; a writer it left behind
  // is not waited for.
  ::fcntl(output, F_SETFL, O_NONBLOCK);
  while (ReadOutput(output, watched) == OutputState::Open) {
  }
  return waited;
}

}  // namespace

ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel) {
  ProgramResult result;
  OwnedPipe output;
  OwnedPipe woken;  // written when the cancel flag is raised
  if (!output.Made() || !woken.Made()) {
    result.Failure = std::strerror(errno);
    return result;
  }
  ::fcntl(woken.ends[1], F_SETFL, O_NONBLOCK);
  ArgumentVector arguments(request);
  const ChildPlan plan{arguments.argv[0], arguments.argv.data(), output.ends[1],
                       request.WorkingFolder.empty() ? nullptr : request.WorkingFolder.c_str(),
                       ::getpid()};
  int failure = 0;
  const pid_t program = StartProgram(plan, failure);
  output.CloseWrite();
  if (program == 0) {
    result.Failure = std::strerror(failure);
    return result;
  }

  WatchedOutput watched(request.WatchedText, request.KeptOutput);
  const CancelFlag::Watch wakeOnCancel(cancel, [fd = woken.ends[1]] {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
  });
  const Waited waited = WaitForProgram(program, output.ends[0], woken.ends[0],
                                       RunLimit(request, cancel), request.InterruptGrace, watched);
  EndLeftoverProcesses();
  result.OutputContained = watched.Seen();
  result.Output = watched.Kept();
  result.Failure = waited.failure;
  if (waited.limit) {
    result.Ending = *waited.limit;
  } else if (!waited.failure.empty()) {
    result.Ending = ProgramEnding::NotStarted;
  } else if (WIFSIGNALED(waited.status)) {
    result.Ending = ProgramEnding::Crashed;
    result.Code = static_cast<std::uint32_t>(WTERMSIG(waited.status));
  } else {
    result.Ending = ProgramEnding::Exited;
    result.Code = static_cast<std::uint32_t>(WEXITSTATUS(waited.status));
  }
  return result;
}

}  // namespace glitchmill

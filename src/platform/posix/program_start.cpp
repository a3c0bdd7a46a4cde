#include "platform/posix/program_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/posix/run_children.h"
#include "platform/posix/run_guard.h"
#include "platform/processes.h"

extern char** environ;

namespace glitchmill::posix {
namespace {

// Everything the started child needs, prepared before it starts: between vfork and exec the
// child shares this process's memory and may only make system calls.
struct ChildPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  int output;
  const char* folder;  // null: this process's own
  pid_t parent;
  bool traced;
  std::span<const FixedDescriptor> fixed;
};

// What the child tells its parent through their shared memory before exec.
struct ChildNews {
  volatile int startError = 0;
  volatile int traceRefused = 0;
};

[[noreturn]] void BecomeProgram(const ChildPlan& plan, ChildNews& news) {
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
    news.startError = errno;
    ::_exit(127);
  }
  for (const FixedDescriptor& descriptor : plan.fixed) {
    if (::dup2(descriptor.From, descriptor.At) < 0) {
      news.startError = errno;
      ::_exit(127);
    }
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
  // Traced from here on, the exec stops it for the thread that started it; where tracing is
  // refused (a container's rules, a security module) it runs untraced, and the parent knows.
  if (plan.traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) news.traceRefused = errno;
  ::execve(plan.path, plan.argv, plan.envp);
  news.startError = errno;
  ::_exit(127);
}

}  // namespace

OwnedPipe::OwnedPipe() {
  if (::pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
}

OwnedPipe::~OwnedPipe() {
  CloseRead();
  CloseWrite();
}

void OwnedPipe::CloseRead() {
  if (ends[0] >= 0) ::close(ends[0]);
  ends[0] = -1;
}

void OwnedPipe::CloseWrite() {
  if (ends[1] >= 0) ::close(ends[1]);
  ends[1] = -1;
}

ProgramLaunch::ProgramLaunch(const ProgramRunRequest& request) : arguments_{request.Program} {
  for (auto& argument : SplitCommandLine(request.Parameters))
    arguments_.push_back(std::move(argument));
  for (auto& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    bool replaced = false;
    for (const auto& [name, value] : request.Environment)
      replaced = replaced || (text.starts_with(name) && text.size() > name.size() &&
                              text[name.size()] == '=');
    if (!replaced) variables_.emplace_back(text);
  }
  for (const auto& [name, value] : request.Environment) variables_.push_back(name + "=" + value);
  for (auto& variable : variables_) envp_.push_back(variable.data());
  envp_.push_back(nullptr);
}

StartedProgram StartProgram(const ProgramLaunch& launch, int output, const char* folder,
                            bool traced, std::span<const FixedDescriptor> fixed) {
  const ChildPlan plan{launch.Argv()[0], launch.Argv(), launch.Envp(), output,
                       folder,           ::getpid(),    traced,        fixed};
  // No signal handler of ours may run in the child while it shares our memory.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  ChildNews news;
  // The child writes `news` in our memory, on a path where the compiler sees no later reader: it
  // must take the object as seen by others, or an optimised build drops the child's writes and
  // moves its zeroing past the vfork, and a program that cannot start passes for one that ran.
  asm volatile("" : : "r"(&news) : "memory");
  RunChildren& children = OwnChildren();
  std::unique_lock listing(children.lock);
  const pid_t child = ::vfork();
  if (child == 0) BecomeProgram(plan, news);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  StartedProgram started;
  if (child < 0) {
    started.Failure = errno;
    return started;
  }
  if (news.startError != 0) {
    listing.unlock();
    int status = 0;
    ::waitpid(child, &status, __WALL);
    started.Failure = news.startError;
    return started;
  }
  children.waitedFor.insert(child);
  listing.unlock();
  GuardGroup(child);
  started.Pid = child;
  started.TraceRefused = news.traceRefused;
  return started;
}

void StrikeOff(pid_t reaped) {
  RunChildren& children = OwnChildren();
  const std::lock_guard lock(children.lock);
  children.waitedFor.erase(reaped);
}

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

void DrainOutput(int output, WatchedOutput& watched) {
  ::fcntl(output, F_SETFL, O_NONBLOCK);
  while (ReadOutput(output, watched) == OutputState::Open) {
  }
}

ProgramResult ResultOf(int status, const std::optional<ProgramEnding>& limit,
                       const std::string& failure, const WatchedOutput& watched) {
  ProgramResult result;
  result.OutputContained = watched.Seen();
  result.Output = watched.Kept();
  result.Failure = failure;
  if (limit) {
    result.Ending = *limit;
  } else if (!failure.empty()) {
    result.Ending = ProgramEnding::NotStarted;
  } else if (WIFSIGNALED(status)) {
    result.Ending = ProgramEnding::Crashed;
    result.Code = static_cast<std::uint32_t>(WTERMSIG(status));
  } else {
    result.Ending = ProgramEnding::Exited;
    result.Code = static_cast<std::uint32_t>(WEXITSTATUS(status));
  }
  return result;
}

}  // namespace glitchmill::posix

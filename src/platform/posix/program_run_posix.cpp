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
#include "platform/posix/program_start.h"
#include "platform/posix/run_children.h"
#include "platform/posix/run_guard.h"
#include "platform/posix/traced_run.h"
#include "platform/processes.h"
#include "platform/program_run.h"
#include "platform/run_limit.h"
#include "platform/watched_output.h"

namespace glitchmill {
namespace {

using posix::OutputState;
using posix::OwnedPipe;
using posix::ReadOutput;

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
void EndGroup(pid_t leader) {
  ::kill(-leader, SIGKILL);
  posix::ReleaseGroup(leader);
}

// How the wait for a started program ended.
struct Waited {
  std::optional<ProgramEnding> limit;  // the cancel or the timeout came first
  int status = 0;                      // the program's, when it ended by itself
  std::string failure;                 // the wait itself failed
};

// Waits for the program to end, reading its output as it comes, until it ends, the timeout
// passes or `woken` (the cancel's pipe) is written. The program is reaped either way.
Waited WaitForProgram(pid_t program, int output, int woken, const RunLimit& limit,
                      WatchedOutput& watched) {
  Waited waited;
  bool ended = false;
  {
    const ChildEnding ending(program);
    bool outputOpen = true;
    while (!ended) {
      if (const std::optional<ProgramEnding> reached = limit.Reached()) {
        waited.limit = reached;
        break;
      }
      pollfd ready[3] = {{ending.Fd(), POLLIN, 0}, {woken, POLLIN, 0}, {output, POLLIN, 0}};
      // Without a way to see the child end, it is looked at every few milliseconds.
      const int wait = limit.MillisecondsLeft();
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
  posix::StrikeOff(program);
  // What is still in the pipe was written before the program ended.
  posix::DrainOutput(output, watched);
  return waited;
}

}  // namespace

ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel) {
  OwnedPipe output;
  if (!output.Made()) {
    ProgramResult result;
    result.Failure = std::strerror(errno);
    return result;
  }
  const posix::ProgramLaunch launch(request);
  const char* folder = request.WorkingFolder.empty() ? nullptr : request.WorkingFolder.c_str();
  const bool traced = request.ReadStacks && posix::kCanTraceRuns;
  const posix::StartedProgram started =
      posix::StartProgram(launch, output.ends[1], folder, traced);
  // A traced run keeps its own copy of the output's write end until it is over, so that the
  // program's end closes nothing: the one thread that watches every traced run's output then
  // wakes for output alone, never for a pipe closing (which the tracer learns of anyway), whose
  // handling the run's own ending would otherwise wait on.
  const bool tracedHere = traced && started.Pid != 0 && started.TraceRefused == 0;
  if (!tracedHere) output.CloseWrite();
  if (started.Pid == 0) {
    ProgramResult result;
    result.Failure = std::strerror(started.Failure);
    return result;
  }
  if (tracedHere) return posix::WaitForTracedProgram(started.Pid, output.ends[0], request, cancel);

  OwnedPipe woken;  // written when the cancel flag is raised
  WatchedOutput watched(request.WatchedText, request.KeptOutput);
  Waited waited;
  if (!woken.Made()) {
    waited.failure = std::strerror(errno);
    EndGroup(started.Pid);
    ::waitpid(started.Pid, &waited.status, 0);
    posix::StrikeOff(started.Pid);
  } else {
    ::fcntl(woken.ends[1], F_SETFL, O_NONBLOCK);
    const CancelFlag::Watch wakeOnCancel(cancel, [fd = woken.ends[1]] {
      const char byte = 1;
      [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    });
    waited = WaitForProgram(started.Pid, output.ends[0], woken.ends[0], RunLimit(request, cancel),
                            watched);
  }
  EndLeftoverProcesses();
  ProgramResult result = posix::ResultOf(waited.status, waited.limit, waited.failure, watched);
  if (request.ReadStacks) {
    result.StacksUnavailable =
        traced ? std::string("tracing a program is refused here (") +
                     std::strerror(started.TraceRefused) + ")"
               : "this system's programs cannot be traced";
  }
  return result;
}

}  // namespace glitchmill

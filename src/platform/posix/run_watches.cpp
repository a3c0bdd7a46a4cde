#include "platform/posix/run_watches.h"

#ifdef __linux__

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/posix/program_start.h"

namespace glitchmill::posix {

// The one thread that watches every traced run. A run's events are handled under the lock, so
// that a run taken out (under the lock too) is never touched again; an event still queued for it
// names it by a number no other run has.
class RunWatches {
 public:
  static RunWatches& Shared() {
    static RunWatches watches;
    return watches;
  }

  // A run's output is watched only from a short while after its start: most test runs are over
  // by then, and their output waits in the pipe for Finish. Watched from the start, every line a
  // short run writes would wake this thread, which a virtual machine makes costly (an idle
  // processor woken each time: a hunt's run took 10% longer), while the pipe holds 64 KiB
  // anyway. A program that writes more before the watch begins waits at most that while.
  static constexpr std::chrono::milliseconds kOutputGrace{10};

  void Add(WatchedRun& run) {
    const std::lock_guard lock(mutex_);
    run.id_ = ++lastId_;
    runs_[run.id_] = &run;
    run.watchOutputAt_ = Clock::now() + kOutputGrace;
    // The thread sleeps until the nearest moment it knew of; an earlier one wakes it.
    if (std::min(run.deadline_, run.watchOutputAt_) < wakeAt_) Wake();
  }

  void Remove(WatchedRun& run) {
    const std::lock_guard lock(mutex_);
    if (run.outputInWatch_) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, run.output_, nullptr);
    run.outputInWatch_ = false;
    run.outputOpen_ = false;
    runs_.erase(run.id_);
    run.id_ = 0;
  }

 private:
  using Clock = WatchedRun::Clock;

  RunWatches()
      : epoll_(::epoll_create1(EPOLL_CLOEXEC)), woken_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = 0;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, woken_, &event);
    thread_ = std::thread([this] { Watch(); });
  }

  ~RunWatches() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      Wake();
    }
    thread_.join();
    ::close(woken_);
    ::close(epoll_);
  }

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(woken_, &one, sizeof one);
  }

  void Watch() {
    epoll_event events[32];
    int wait = -1;
    for (;;) {
      const int ready = ::epoll_wait(epoll_, events, 32, wait);
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      for (int i = 0; i < ready; ++i) {
        const std::uint64_t id = events[i].data.u64;
        if (id == 0) {
          std::uint64_t count = 0;
          [[maybe_unused]] const auto got = ::read(woken_, &count, sizeof count);
          continue;
        }
        const auto run = runs_.find(id);
        if (run == runs_.end() || !run->second->outputInWatch_) continue;
        WatchedRun& watched = *run->second;
        if (ReadOutput(watched.output_, watched.watched_) == OutputState::Closed) {
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, watched.output_, nullptr);
          watched.outputInWatch_ = false;
          watched.outputOpen_ = false;
        }
      }
      // Outputs whose watch begins, timeouts, and how long to sleep until the next of them.
      const Clock::time_point now = Clock::now();
      wakeAt_ = Clock::time_point::max();
      for (const auto& [id, run] : runs_) {
        if (run->outputOpen_ && !run->outputInWatch_) {
          if (run->watchOutputAt_ <= now) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id;
            run->outputInWatch_ = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, run->output_, &event) == 0;
            run->outputOpen_ = run->outputInWatch_;
          } else if (run->watchOutputAt_ < wakeAt_) {
            wakeAt_ = run->watchOutputAt_;
          }
        }
        if (run->reached_.load() != 0) continue;
        if (run->deadline_ <= now) {
          int none = 0;
          if (run->reached_.compare_exchange_strong(none, 1)) run->Signal(SIGSTOP);
          continue;
        }
        if (run->deadline_ < wakeAt_) wakeAt_ = run->deadline_;
      }
      wait = -1;
      if (wakeAt_ != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt_ - now).count();
        wait = static_cast<int>(std::min<long long>(std::max<long long>(left, 1), 86400000));
      }
    }
  }

  const int epoll_;
  const int woken_;
  std::mutex mutex_;
  std::map<std::uint64_t, WatchedRun*> runs_;
  std::uint64_t lastId_ = 0;
  Clock::time_point wakeAt_ = Clock::time_point::max();
  bool stopping_ = false;
  std::thread thread_;
};

WatchedRun::WatchedRun(pid_t program, int output, const ProgramRunRequest& request,
                       const CancelFlag* cancel)
    : program_(program),
      output_(output),
      deadline_(request.Timeout ? Clock::now() + *request.Timeout : Clock::time_point::max()),
      watched_(request.WatchedText, request.KeptOutput) {
#ifdef SYS_pidfd_open
  // A descriptor of the program itself: no signal can reach another process that took its
  // number once it is reaped.
  handle_ = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
#endif
  ::fcntl(output_, F_SETFL, O_NONBLOCK);
  cancelWatch_.emplace(cancel, [this] { Cancelled(); });
}

WatchedRun::~WatchedRun() { Finish(); }

void WatchedRun::Start() { RunWatches::Shared().Add(*this); }

std::optional<ProgramEnding> WatchedRun::Limit() const {
  const int reached = reached_.load();
  if (reached == 0) return std::nullopt;
  return reached == 1 ? ProgramEnding::TimedOut : ProgramEnding::Cancelled;
}

void WatchedRun::Finish() {
  if (finished_) return;
  finished_ = true;
  // No cancel or timeout signals the program once its number may be another's.
  cancelWatch_.reset();
  if (id_ != 0) RunWatches::Shared().Remove(*this);
  DrainOutput(output_, watched_);
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
}

void WatchedRun::Signal(int signal) const {
#ifdef SYS_pidfd_send_signal
  if (handle_ >= 0) {
    ::syscall(SYS_pidfd_send_signal, handle_, signal, nullptr, 0);
    return;
  }
#endif
  ::kill(program_, signal);
}

void WatchedRun::Cancelled() {
  // Runs on the cancelling thread, under the flag's lock: signals only.
  if (reached_.exchange(2) == 2) return;
  ::kill(-program_, SIGKILL);
  Signal(SIGKILL);
}

}  // namespace glitchmill::posix

#endif

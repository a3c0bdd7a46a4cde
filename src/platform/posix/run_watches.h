#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "common/cancel_flag.h"
#include "platform/program_run.h"
#include "platform/watched_output.h"

namespace glitchmill::posix {

// What happens beside a traced run's tracer, which waits in waitpid: the program's output read as
// it comes, and the cancel and the timeout, which wake the tracer by signalling the program (a
// stop for a timeout, so that the tracer samples where it hangs; an end for a cancel).
//
// One thread watches every traced run going on (epoll over their outputs, the nearest deadline
// as its timeout), so that a run starts no thread of its own and hands nothing over to one: a
// thread a run cost its start and two handoffs each time, which a busy machine makes long. A
// cancel signals the program straight from the cancelling thread.
//
// Linux only, as tracing is.
class WatchedRun {
 public:
  // `output` is the read end of the program's output, which this reads (made non-blocking);
  // its write end is best kept open by the caller until Finish, so that the watch wakes for
  // output only. `program` is the traced program, leader of its group.
  WatchedRun(pid_t program, int output, const ProgramRunRequest& request, const CancelFlag* cancel);
  ~WatchedRun();
  WatchedRun(const WatchedRun&) = delete;
  WatchedRun& operator=(const WatchedRun&) = delete;

  // Begins the watch, once the program has been let go from its first stop.
  void Start();
  // The cancel or the timeout came; nothing while the program may go on.
  std::optional<ProgramEnding> Limit() const;
  // The run has ended: the watch ends, and what the program wrote before is read.
  void Finish();
  const WatchedOutput& Output() const { return watched_; }

 private:
  friend class RunWatches;
  using Clock = std::chrono::steady_clock;

  void Signal(int signal) const;
  void Cancelled();

  pid_t program_;
  int output_;
  int handle_ = -1;  // a pidfd of the program, where the system has them
  Clock::time_point deadline_;
  WatchedOutput watched_;
  std::uint64_t id_ = 0;      // in the shared watch; 0 while not in it
  // Guarded by the shared watch: when its watch of the output begins, whether it has, and
  // whether the output may still be read (not closed, nor refused by the watch).
  Clock::time_point watchOutputAt_;
  bool outputInWatch_ = false;
  bool outputOpen_ = true;
  std::atomic<int> reached_{0};  // 1: timed out, 2: cancelled
  std::optional<CancelFlag::Watch> cancelWatch_;
  bool finished_ = false;
};

}  // namespace glitchmill::posix

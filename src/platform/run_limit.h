#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/program_run.h"

namespace glitchmill {

// When a waited-for program must be ended before it ends by itself: its run was cancelled, or its
// timeout has passed (the cancel is looked at first).
class RunLimit {
 public:
  RunLimit(const ProgramRunRequest& request, const CancelFlag* cancel)
      : cancel_(cancel),
        deadline_(request.Timeout ? Clock::now() + *request.Timeout : Clock::time_point::max()) {}

  // How the run ends now, or nothing while the program may go on.
  std::optional<ProgramEnding> Reached() const {
    if (cancel_ != nullptr && cancel_->Raised()) return ProgramEnding::Cancelled;
    if (Clock::now() >= deadline_) return ProgramEnding::TimedOut;
    return std::nullopt;
  }

  // How long a wait may last before the timeout comes, rounded up so that a wait never ends just
  // short of it; -1 without a timeout. Capped at a day, after which the caller simply waits again.
  int MillisecondsLeft() const {
    if (deadline_ == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 86400000));
  }

 private:
  using Clock = std::chrono::steady_clock;
  const CancelFlag* cancel_;
  Clock::time_point deadline_;
};

}  // namespace glitchmill

#pragma once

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

 private:
  using Clock = std::chrono::steady_clock;
  const CancelFlag* cancel_;
  Clock::time_point deadline_;
};

}  // namespace glitchmill

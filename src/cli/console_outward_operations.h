#pragma once

#include <chrono>
#include <ostream>

#include "common/cancel_flag.h"

#include "engine/row_keeping_outward_operations.h"

namespace glitchmill {

// The run's front end on a console: every box text goes to `messages`, one after the other; the
// combinations are kept for writing out later. A run that takes longer than a second shows its
// progress on one line of `messages` when `showProgress` (a terminal), cleared when it ends;
// `cancel` (Ctrl+C) stops it.
class ConsoleOutwardOperations : public RowKeepingOutwardOperations {
 public:
  explicit ConsoleOutwardOperations(std::ostream& messages, bool showProgress = false,
                                    const CancelFlag* cancel = nullptr)
      : messages_(messages), showProgress_(showProgress), cancel_(cancel) {}
  ~ConsoleOutwardOperations() override { ClearProgress(); }

  void ShowMessage(const std::string& text) override;
  void ShowProgress(std::int64_t done, std::int64_t count) override;
  bool CancelRequested() const override { return cancel_ != nullptr && cancel_->Raised(); }
  // Takes the progress line away, so that what follows starts on a clean line.
  void ClearProgress();

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream& messages_;
  bool showProgress_;
  const CancelFlag* cancel_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point shown_{};
  bool progressShown_ = false;
};

}  // namespace glitchmill

#pragma once

#include <chrono>
#include <deque>
#include <ostream>

#include "common/cancel_flag.h"

#include "engine/outward_operations.h"

namespace glitchmill {

// The run's front end on a console: every box text goes to `messages`, one after the other; the
// combinations are kept in a deque (8 bytes a row, no reallocation peaks) for writing out later.
// A run that takes longer than a second shows its progress on one line of `messages` when
// `showProgress` (a terminal), cleared when it ends; `cancel` (Ctrl+C) stops it.
class ConsoleOutwardOperations : public OutwardOperations {
 public:
  explicit ConsoleOutwardOperations(std::ostream& messages, bool showProgress = false,
                                    const CancelFlag* cancel = nullptr)
      : messages_(messages), showProgress_(showProgress), cancel_(cancel) {}
  ~ConsoleOutwardOperations() override { ClearProgress(); }

  void HideMainWindow() override {}
  bool IsMainWindowHidden() const override { return false; }
  void ShowMainWindow() override {}
  void BeginListUpdate() override { addedFrom_ = rows_.size(); }
  void EndListUpdate() override {}
  void ClearCombinations() override {
    rows_.clear();
    addedFrom_ = 0;
  }
  void AddCombination(const Combination& combination) override { rows_.push_back(combination); }
  void RemoveAddedCombinations(std::int64_t first, std::int64_t count) override;
  void ShowRangeCount(std::int32_t) override {}
  void MarkPathsCompleted(bool) override {}
  void DrawNewTargetName() override {}
  void ShowMessage(const std::string& text) override;
  void ShowProgress(std::int64_t done, std::int64_t count) override;
  bool CancelRequested() const override { return cancel_ != nullptr && cancel_->Raised(); }
  // Takes the progress line away, so that what follows starts on a clean line.
  void ClearProgress();

  const std::deque<Combination>& Rows() const { return rows_; }

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream& messages_;
  bool showProgress_;
  const CancelFlag* cancel_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point shown_{};
  bool progressShown_ = false;
  std::deque<Combination> rows_;
  std::size_t addedFrom_ = 0;  // the first row of the run going on
};

}  // namespace glitchmill

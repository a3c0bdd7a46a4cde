#pragma once

#include <deque>
#include <ostream>

#include "engine/outward_operations.h"

namespace glitchmill {

// The run's front end on a console: every box text goes to `messages`, one after the other; the
// combinations are kept in a deque (8 bytes a row, no reallocation peaks) for writing out later.
class ConsoleOutwardOperations : public OutwardOperations {
 public:
  explicit ConsoleOutwardOperations(std::ostream& messages) : messages_(messages) {}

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

  const std::deque<Combination>& Rows() const { return rows_; }

 private:
  std::ostream& messages_;
  std::deque<Combination> rows_;
  std::size_t addedFrom_ = 0;  // the first row of the run going on
};

}  // namespace glitchmill

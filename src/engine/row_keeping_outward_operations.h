#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/outward_operations.h"

namespace glitchmill {

// A front end without a window that keeps the rows a run makes, in a deque (8 bytes a row, no
// reallocation peaks), and the messages it shows, for front ends that write the rows out later
// (the console, a hunt's runs).
class RowKeepingOutwardOperations : public OutwardOperations {
 public:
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
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }

  const std::deque<Combination>& Rows() const { return rows_; }
  // Every box text the runs showed, in order (for front ends that do not show them at once).
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::deque<Combination> rows_;
  std::size_t addedFrom_ = 0;  // the first row of the run going on
  std::vector<std::string> messages_;
};

}  // namespace glitchmill

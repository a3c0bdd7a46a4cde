#pragma once

#include "engine/outward_operations.h"

namespace glitchmill {

// A front end that shows nothing and keeps nothing, for runs whose results are read from the
// files alone (benchmarks, soak tests, scripts that need no rows).
class SilentOutwardOperations : public OutwardOperations {
 public:
  void HideMainWindow() override { hidden_ = true; }
  bool IsMainWindowHidden() const override { return hidden_; }
  void ShowMainWindow() override { hidden_ = false; }
  void BeginListUpdate() override {}
  void EndListUpdate() override {}
  void ClearCombinations() override {}
  void AddCombination(const Combination&) override {}
  void RemoveAddedCombinations(std::int64_t, std::int64_t) override {}
  void ShowRangeCount(std::int32_t) override {}
  void MarkPathsCompleted(bool) override {}
  void DrawNewTargetName() override {}
  void ShowMessage(const std::string&) override {}

 private:
  bool hidden_ = false;
};

}  // namespace glitchmill

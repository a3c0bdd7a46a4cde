#pragma once

#include "engine/outward_operations.h"

namespace glitchmill::ui {

class TForm1;

// What a run asks of the window, done with the window's controls.
class WindowOutwardOperations : public OutwardOperations {
 public:
  explicit WindowOutwardOperations(TForm1& form) : form_(form) {}

  void HideMainWindow() override;
  bool IsMainWindowHidden() const override;
  void ShowMainWindow() override;
  void BeginListUpdate() override;
  void EndListUpdate() override;
  void ClearCombinations() override;
  void AddCombination(const Combination& combination) override;
  void RemoveAddedCombinations(std::int64_t first, std::int64_t count) override;
  void ShowRangeCount(std::int32_t count) override;
  void MarkPathsCompleted(bool includeTarget) override;
  void DrawNewTargetName() override;
  void ShowMessage(const std::string& text) override;

 private:
  TForm1& form_;
};

}  // namespace glitchmill::ui

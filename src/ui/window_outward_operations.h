#pragma once

#include "engine/outward_operations.h"

namespace glitchmill::ui {

class LongWorkProgress;
class TForm1;

// What a run asks of the window, done with the window's controls; its progress goes to
// `progress` when there is one.
class WindowOutwardOperations : public OutwardOperations {
 public:
  explicit WindowOutwardOperations(TForm1& form, LongWorkProgress* progress = nullptr)
      : form_(form), progress_(progress) {}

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
  void ShowProgress(std::int64_t done, std::int64_t count) override;
  bool CancelRequested() const override;

 private:
  TForm1& form_;
  LongWorkProgress* progress_;
};

}  // namespace glitchmill::ui

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/outward_operations.h"

namespace glitchmill::testing {

// Records every call a run makes, in order, as short texts ("begin", "row 10 11 00000005",
// "box: ..."), keeps the list's rows like the window would, and can be told to fail.
class RecordingOutwardOperations : public OutwardOperations {
 public:
  void HideMainWindow() override;
  bool IsMainWindowHidden() const override { return hidden; }
  void ShowMainWindow() override;
  void BeginListUpdate() override;
  void EndListUpdate() override;
  void ClearCombinations() override;
  void AddCombination(const Combination& combination) override;
  // Recorded as "take back {first} {count}" (hexadecimal), and done like the window does it.
  void RemoveAddedCombinations(std::int64_t first, std::int64_t count) override;
  void ShowRangeCount(std::int32_t count) override;
  void MarkPathsCompleted(bool includeTarget) override;
  void DrawNewTargetName() override;
  void ShowMessage(const std::string& text) override;
  // Not recorded as calls (there are thousands); kept as the last `done`.
  void ShowProgress(std::int64_t done, std::int64_t count) override;
  // True once a progress of at least `cancelFrom` was shown.
  bool CancelRequested() const override;

  std::vector<std::string> Messages() const;

  std::vector<std::string> calls;
  std::vector<Combination> rows;
  std::size_t addedFrom = 0;  // the first row of the run going on
  bool hidden = false;
  std::int64_t progress = -1;
  std::int64_t cancelFrom = -1;  // -1: never
  // When set, called at the start of the operation of the same name; may throw.
  std::function<void()> failEndListUpdate;
  std::function<void(std::size_t rowsSoFar)> failAddCombination;
};

}  // namespace glitchmill::testing

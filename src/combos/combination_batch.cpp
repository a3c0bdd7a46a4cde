#include "combos/combination_batch.h"

#include <algorithm>
#include <string>

#include "common/failure.h"
#include "engine/corruption_run.h"
#include "hex/hex_text.h"

namespace glitchmill {
namespace {

CorruptionSettings ForcedSettings(const CorruptionSettings& user) {
  CorruptionSettings forced = user;
  forced.ValueMode = ValueMode::WriteSpecifiedValue;
  forced.AddressMode = AddressMode::SingleAddress;
  forced.SearchCondition = SearchCondition::AllBytes;
  forced.Count = 1;
  forced.AddCombos = false;
  forced.ClearCombos = false;
  forced.MakeLog = false;
  forced.HideWindow = false;
  return forced;
}

// The specified value as the window's hidden numeric field takes it from its text field: the
// converted text kept within 0..255, 0 when it does not convert.
std::uint8_t SpecifiedValueOf(const std::string& text) {
  try {
    return static_cast<std::uint8_t>(std::clamp(ParseHex(text), 0, 255));
  } catch (const Failure&) {
    return 0;
  }
}

// Puts the hidden settings back however the batch ends.
class HeldSettings {
 public:
  explicit HeldSettings(SessionState& state)
      : state_(state),
        byteSequence_(state.ByteSequence.Enabled),
        randomizeTarget_(state.RandomizeTargetEveryRun) {
    state_.ByteSequence.Enabled = false;
    state_.RandomizeTargetEveryRun = false;
  }
  ~HeldSettings() {
    state_.ByteSequence.Enabled = byteSequence_;
    state_.RandomizeTargetEveryRun = randomizeTarget_;
    state_.BatchMode = false;
  }
  HeldSettings(const HeldSettings&) = delete;
  HeldSettings& operator=(const HeldSettings&) = delete;

 private:
  SessionState& state_;
  bool byteSequence_;
  bool randomizeTarget_;
};

}  // namespace

BatchOutcome RunCombinationBatch(const CombinationList& list, const CombinationBatch& batch,
                                 SessionState& state, OutwardOperations& outward) {
  state.BatchMode = false;
  HeldSettings held(state);
  CorruptionSettings settings = ForcedSettings(batch.Settings);
  const bool apply = batch.Direction == BatchDirection::Apply;
  const auto written = apply ? CombinationColumn::New : CombinationColumn::Old;
  const auto expectedColumn = apply ? CombinationColumn::Old : CombinationColumn::New;
  const std::size_t rows = list.RowCount();
  for (std::size_t row = 0; row < rows; ++row) {
    if (!list.IsSelected(row)) continue;
    if (row != 0) state.BatchMode = true;
    std::uint8_t expected = 0;
    try {
      expected = static_cast<std::uint8_t>(ParseHex(list.CellText(row, expectedColumn)));
    } catch (const Failure&) {
      outward.ShowMessage(kBatchProcessingError);
      return BatchOutcome::Failed;
    }
    settings.SpecifiedValue = SpecifiedValueOf(list.CellText(row, written));
    settings.SingleAddressText = list.CellText(row, CombinationColumn::Address);
    const RunOutcome outcome = CorruptionRun(settings, state, outward);
    if (batch.NotifyMismatch && outcome == RunOutcome::Completed &&
        state.LastOldValue != expected) {
      outward.ShowMessage("Warning: Old Value Mismatch\nFile's Data: " +
                          FormatHex(std::int32_t{state.LastOldValue}, 2) +
                          "\nCombination's Data: " + FormatHex(std::int32_t{expected}, 2));
    }
  }
  return BatchOutcome::Completed;
}

}  // namespace glitchmill

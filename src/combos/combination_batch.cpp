#include "combos/combination_batch.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/failure.h"
#include "engine/corruption_run.h"
#include "hex/hex_field_rules.h"
#include "hex/hex_text.h"
#include "platform/writing_lock.h"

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
  }
  HeldSettings(const HeldSettings&) = delete;
  HeldSettings& operator=(const HeldSettings&) = delete;

 private:
  SessionState& state_;
  bool byteSequence_;
  bool randomizeTarget_;
};

}  // namespace

BatchOutcome RunCombinationBatch(const CombinationList& list, std::span<const std::size_t> rows,
                                 const CombinationBatch& batch, SessionState& state,
                                 OutwardOperations& outward,
                                 std::vector<std::size_t>* failedRows) {
  // Held across the rows, so that no other run slips in between two of them.
  std::optional<WritingLock> lock;
  try {
    if (!rows.empty()) lock.emplace(state.TargetPath);
  } catch (const Failure& failure) {
    outward.ShowMessage(ErrorReport(failure));
    return BatchOutcome::Failed;
  }
  HeldSettings held(state);
  CorruptionSettings settings = ForcedSettings(batch.Settings);
  const bool apply = batch.Direction == BatchDirection::Apply;
  const auto written = apply ? CombinationColumn::New : CombinationColumn::Old;
  const auto expectedColumn = apply ? CombinationColumn::Old : CombinationColumn::New;
  for (std::size_t done = 0; done < rows.size(); ++done) {
    // Between rows the front end hears how far the batch has come, and may stop it there.
    if (done > 0) {
      outward.ShowProgress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(rows.size()));
      if (outward.CancelRequested()) return BatchOutcome::Cancelled;
    }
    const std::size_t row = rows[done];
    settings.BatchMode = row != 0;
    std::uint8_t expected = 0;
    try {
      expected = static_cast<std::uint8_t>(ParseHex(list.CellText(row, expectedColumn)));
    } catch (const Failure&) {
      outward.ShowMessage(kBatchProcessingError);
      return BatchOutcome::Failed;
    }
    settings.SpecifiedValue = ByteOfHexText(list.CellText(row, written));
    settings.SingleAddressText = list.CellText(row, CombinationColumn::Address);
    const RunOutcome outcome = CorruptionRun(settings, state, outward);
    if (outcome == RunOutcome::Failed && failedRows != nullptr) failedRows->push_back(row);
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

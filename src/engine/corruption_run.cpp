#include "engine/corruption_run.h"

#include <string>

#include "common/failure.h"
#include "engine/corruption_computations.h"
#include "engine/corruption_log.h"
#include "platform/byte_file.h"
#include "platform/file_operations.h"

namespace glitchmill {
namespace {

// A failure of a step whose fields the user can correct; the box shows the step's fixed text,
// the log the underlying failure.
struct StepFailure {
  const char* text;
  Failure cause;
};

class Run {
 public:
  Run(const CorruptionSettings& settings, SessionState& state, OutwardOperations& outward)
      : settings_(settings), state_(state), outward_(outward) {}

  RunOutcome Execute() {
    try {
      try {
        Prepare();
        Loop();
        Finish();
        return RunOutcome::Completed;
      } catch (const StepFailure& failure) {
        HandleStepFailure(failure);
      }
    } catch (...) {
      HandleGeneralFailure(CurrentExceptionAsFailure());
    }
    ReleaseFiles();
    return RunOutcome::Failed;
  }

 private:
  void Prepare() {
    sequenceCounter_ = 0;
    if (settings_.AutoRandomize) state_.Random.ReseedFromClock();
    if (settings_.HideWindow) outward_.HideMainWindow();
    if (settings_.AddCombos) {
      outward_.BeginListUpdate();
      listUpdateOpen_ = true;
    }
    if (settings_.ClearCombos) outward_.ClearCombinations();
    if (settings_.MakeLog) log_.Create(state_.TargetPath);
    if (!settings_.OverwriteSource) {
      if (!state_.BatchMode) CopyFileReplacing(state_.SourcePath, state_.TargetPath);
      if (settings_.MakeLog) log_.Copying(state_.SourcePath, state_.TargetPath);
    }
    target_.OpenExisting(state_.TargetPath);
    state_.LastAddress = LastAddressOfSize(target_.Size());
    if (settings_.MakeLog) log_.Opening();
    count_ = settings_.Count;
    if (settings_.AddressMode == AddressMode::AllInRange) {
      AddressRange range;
      try {
        range =
            CheckAddressRange(settings_.RangeStartText, settings_.RangeEndText, state_.LastAddress);
      } catch (const Failure& failure) {
        throw StepFailure{kIncorrectHexExpressionOrRange, failure};
      }
      // The size taken as a signed 32-bit number, then kept within the count's limits.
      count_ = outward_.ShowCount(static_cast<std::int32_t>(range.End - range.Start + 1));
    }
    if (settings_.MakeLog) log_.EnteringLoop();
  }

  void Loop() {
    if (count_ < 1) return;
    const AddressChooser chooser(settings_, state_.LastAddress);
    const NewValueComputer values(settings_, state_.RandomByteRange, state_.ByteSequence);
    const SearchConditionTester search(settings_);
    const char* const addressStepText = settings_.AddressMode == AddressMode::SingleAddress
                                            ? kIncorrectHexExpression
                                            : kIncorrectHexExpressionOrRange;
    const bool byteRangeSearch = settings_.SearchCondition == SearchCondition::ByteRange;
    RandomGenerator& random = state_.Random;

    for (std::int64_t i = 1; i <= count_; ++i) {
      std::int64_t address;
      try {
        address = chooser.Choose(i, random);
      } catch (const Failure& failure) {
        throw StepFailure{addressStepText, failure};
      }
      const std::uint8_t old = target_.ReadAt(address);
      state_.LastOldValue = old;
      const std::uint8_t value = values.Compute(old, sequenceCounter_, random);
      bool matches;
      try {
        matches = search.Matches(old);
      } catch (const Failure& failure) {
        if (!byteRangeSearch) throw;
        throw StepFailure{kIncorrectHexExpressionOrRange, failure};
      }
      if (matches) {
        target_.WriteAt(address, value);
        if (settings_.AddCombos) {
          outward_.AddCombination({old, value, static_cast<std::uint32_t>(address)});
        }
        if (settings_.MakeLog) log_.Replaced(old, value, address);
      } else if (settings_.MakeLog) {
        log_.Mismatch(address, old);
      }
    }
  }

  void Finish() {
    target_.Close();
    if (settings_.MakeLog) log_.Closing();
    outward_.MarkPathsCompleted(!settings_.OverwriteSource);
    ShowWindowIfHidden();
    if (settings_.MakeLog) log_.Completed();
    EndListUpdate();
    if (state_.RandomizeTargetEveryRun) outward_.DrawNewTargetName();
  }

  void HandleStepFailure(const StepFailure& failure) {
    ShowWindowIfHidden();
    if (!state_.BatchMode) outward_.ShowMessage(failure.text);
    EndListUpdate();
    if (settings_.MakeLog) log_.Failed(failure.cause);
    target_.Close();
  }

  // Must not throw: it is the last word on a run.
  void HandleGeneralFailure(const Failure& failure) noexcept {
    try {
      ShowWindowIfHidden();
      if (!state_.BatchMode) outward_.ShowMessage(ErrorReport(failure));
    } catch (...) {
      // The front end could not show the failure; the files below must still be closed.
    }
    try {
      EndListUpdate();
      if (settings_.MakeLog) log_.Failed(failure);
      target_.Close();
    } catch (...) {
      try {
        if (!state_.BatchMode) outward_.ShowMessage(kErrorWhenClosingFiles);
      } catch (...) {
      }
    }
  }

  void ShowWindowIfHidden() {
    if (settings_.HideWindow && outward_.IsMainWindowHidden()) outward_.ShowMainWindow();
  }

  // Ends the list update once, however many paths try to: a second end would unbalance the
  // front end's begin/end pairing.
  void EndListUpdate() {
    if (!listUpdateOpen_) return;
    listUpdateOpen_ = false;
    outward_.EndListUpdate();
  }

  // After a failed closing step the files that were not reached are still released, silently,
  // so that no handle of a run outlives it.
  void ReleaseFiles() noexcept {
    log_.Release();
    target_.Release();
  }

  const CorruptionSettings& settings_;
  SessionState& state_;
  OutwardOperations& outward_;
  ByteFile target_;
  CorruptionLog log_;
  std::int64_t count_ = 0;
  std::int32_t sequenceCounter_ = 0;
  bool listUpdateOpen_ = false;
};

}  // namespace

RunOutcome CorruptionRun(const CorruptionSettings& settings, SessionState& state,
                         OutwardOperations& outward) {
  return Run(settings, state, outward).Execute();
}

}  // namespace glitchmill

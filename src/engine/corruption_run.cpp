#include "engine/corruption_run.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/address_space.h"
#include "common/always_inline.h"
#include "common/failure.h"
#include "engine/corruption_computations.h"
#include "engine/corruption_log.h"
#include "engine/random_byte_stores.h"
#include "engine/target_holding.h"
#include "platform/byte_file.h"
#include "platform/file_operations.h"
#include "platform/native_io.h"
#include "platform/system_memory.h"
#include "platform/writing_lock.h"

namespace glitchmill {
namespace {

// A failure of a step whose fields the user can correct; the box shows the step's fixed text,
// the log the underlying failure.
struct StepFailure {
  const char* text;
  Failure cause;
};

// Runs `step` of `part`: a failure of the part's texts becomes a step failure with the part's
// own text, or passes on as it is when the part has none.
template <typename Part, typename Step>
GLITCHMILL_ALWAYS_INLINE auto AsStepOf(const Part& part, Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    if (part.FailureText() == nullptr) throw;
    throw StepFailure{part.FailureText(), failure};
  }
}

// How often a run looks up from its work: every 65,536 iterations.
constexpr std::int64_t kCheckpointMask = (std::int64_t{1} << 16) - 1;

// The size of an existing file, or nullopt when it cannot be opened for reading.
std::optional<std::int64_t> MeasuredFileSize(const std::string& path) {
  try {
    const native::OwnedFile file(native::OpenExistingForReading(path));
    return native::FileSize(file.Get(), path);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

class Run {
 public:
  Run(const CorruptionSettings& settings, SessionState& state, OutwardOperations& outward)
      : settings_(settings), state_(state), outward_(outward) {}

  RunOutcome Execute() {
    // No other Glitchmill run writes the target (or its log) while this one does. Refused, the
    // run has changed nothing and opened nothing: its one message says why. A private target
    // has no other writer to keep out.
    try {
      if (!state_.TargetIsPrivate) lock_.emplace(state_.TargetPath);
    } catch (const Failure& failure) {
      if (!settings_.StaysSilent()) outward_.ShowMessage(ErrorReport(failure));
      return RunOutcome::Failed;
    }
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
    if (settings_.MakeLog) {
      log_.Create(state_.TargetPath);
      logOpened_ = true;
    }
    if (!settings_.OverwriteSource) {
      if (!settings_.SkipsTheCopy() && !CopyRewritingRange()) {
        if (state_.TargetIsPrivate) {
          CopyFileInPlace(state_.SourcePath, state_.TargetPath);
        } else {
          CopyFileReplacing(state_.SourcePath, state_.TargetPath);
        }
      }
      if (settings_.MakeLog) log_.Copying(state_.SourcePath, state_.TargetPath);
    }
    // Opened without a cache to measure it; the cache follows from the work (ChooseHolding).
    target_.OpenExisting(state_.TargetPath, 0);
    targetOpened_ = true;
    state_.LastAddress = LastAddressOfSize(target_.Size());
    if (settings_.MakeLog) log_.Opening();
    count_ = settings_.Count;
    chooser_.emplace(settings_, state_.LastAddress);
    if (settings_.AddressMode == AddressMode::AllInRange) {
      const std::int64_t size = AsStepOf(*chooser_, [&] { return chooser_->RangeSize(); });
      const std::int32_t count = ClampRunCount(size);
      count_ = count;
      outward_.ShowRangeCount(count);
    }
    ChooseHolding();
    if (settings_.MakeLog) log_.EnteringLoop();
  }

  // "All bytes in range" by one rule from the old value alone, recording nothing, can be done
  // while the source is copied: its bytes are then read once. Returns false, having done
  // nothing, when the run is not of that kind or the source cannot be measured; the ordinary
  // copy and visits then report whatever is wrong.
  bool CopyRewritingRange() {
    if (settings_.AddressMode != AddressMode::AllInRange || settings_.MakeLog ||
        settings_.AddCombos) {
      return false;
    }
    const std::optional<std::int64_t> sourceSize = MeasuredFileSize(state_.SourcePath);
    if (!sourceSize) return false;
    const AddressChooser chooser(settings_, LastAddressOfSize(*sourceSize));
    const NewValueComputer values(settings_, state_.RandomByteRange, state_.ByteSequence);
    const SearchConditionTester search(settings_);
    const auto affine = values.Affine();
    const auto window = search.Window();
    // A range from 80000000 up starts at a negative address: its first visit fails at the seek,
    // which only the step-by-step run reports.
    if (chooser.HighestChoice() < 0 || chooser.Span().first < 0 || !affine || !window) return false;
    const std::int64_t count = ClampRunCount(chooser.RangeSize());
    std::uint8_t lastOld = 0;
    std::int64_t done = 0;
    CopyFileRewriting(state_.SourcePath, state_.TargetPath, chooser.Span().first, count,
                      [&](std::uint8_t* bytes, std::size_t length) {
                        // Only shown: a copy is never stopped halfway.
                        outward_.ShowProgress(done, count);
                        done += static_cast<std::int64_t>(length);
                        lastOld = bytes[length - 1];
                        return !window->Empty && RewriteBytes(bytes, length, *affine, *window);
                      });
    state_.LastOldValue = lastOld;
    rangeRewrittenInCopy_ = true;
    return true;
  }

  // Reopens the target with the cache its work needs (nothing was read or written yet).
  void ChooseHolding() {
    const std::int64_t reachable = std::min(target_.Size(), kHighestAddress + 1);
    const std::size_t budget =
        TargetCacheBudget(settings_.AddressMode, count_, reachable, &AvailableMemory);
    if (budget != 0) target_.OpenExisting(state_.TargetPath, budget);
  }

  // A run confined to one address or a modest range takes the disk space for it before its first
  // byte, so that a full disk (a sparse copy) fails here and not after bytes were recorded.
  void ReserveConfinedSpan(const AddressChooser& chooser) {
    constexpr std::int64_t kMostReserved = std::int64_t{64} << 20;
    if (settings_.AddressMode == AddressMode::RandomAddresses) return;
    const auto [first, last] = AsStepOf(chooser, [&] { return chooser.Span(); });
    if (first >= 0 && last >= first && last - first < kMostReserved)
      target_.Reserve(first, last - first + 1);
  }

  void Loop() {
    if (count_ < 1) return;
    const AddressChooser& chooser = *chooser_;
    const NewValueComputer values(settings_, state_.RandomByteRange, state_.ByteSequence);
    const SearchConditionTester search(settings_);
    switch (settings_.AddressMode) {
      case AddressMode::RandomAddresses:
      case AddressMode::RandomInRange:
        ReserveConfinedSpan(chooser);
        VisitRandomAddresses(chooser, values, search);
        return;
      case AddressMode::AllInRange:
        if (rangeRewrittenInCopy_) return;
        ReserveConfinedSpan(chooser);
        // The first visit converts and checks every text; after it nothing can fail but the
        // file itself, so the rest of the range may go block by block.
        Visit(Choose(chooser, 1), values, search);
        if (count_ > 1 && !settings_.MakeLog && !settings_.AddCombos &&
            RewriteRange(chooser.Choose(2, state_.Random), values, search)) {
          return;
        }
        for (std::int64_t i = 2; i <= count_; ++i) {
          if ((i & kCheckpointMask) == 0) Checkpoint(i - 1);
          Visit(Choose(chooser, i), values, search);
        }
        return;
      case AddressMode::SingleAddress:
        ReserveConfinedSpan(chooser);
        break;
    }
    for (std::int64_t i = 1; i <= count_; ++i) {
      if ((i & kCheckpointMask) == 0) Checkpoint(i - 1);
      Visit(Choose(chooser, i), values, search);
    }
  }

  // Between iterations: the front end hears how far the run has come, and may stop it.
  void Checkpoint(std::int64_t done) {
    if (outward_.CancelRequested()) throw Failure(kAbortKind, kOperationAborted);
    outward_.ShowProgress(done, count_);
  }

  std::int64_t Choose(const AddressChooser& chooser, std::int64_t iteration) {
    return AsStepOf(chooser, [&] { return chooser.Choose(iteration, state_.Random); });
  }

  // One iteration once its address is chosen; `drawn` is its value when drawn ahead.
  // kRecords: whether rows or log entries may be written; false lets the hot loop skip the
  // tests that the compiler would otherwise repeat at every iteration.
  template <bool kRecords = true>
  GLITCHMILL_ALWAYS_INLINE void Visit(std::int64_t address, const NewValueComputer& values,
                                      const SearchConditionTester& search,
                                      const std::uint8_t* drawn = nullptr) {
    visitRead_ = false;
    const std::uint8_t old = target_.ReadAt(address);
    visitRead_ = true;
    state_.LastOldValue = old;
    // A failure here (a step that does not convert) is reported as it is.
    const std::uint8_t value =
        drawn != nullptr ? *drawn : values.Compute(old, sequenceCounter_, state_.Random);
    if (AsStepOf(search, [&] { return search.Matches(old); })) {
      target_.WriteAt(address, value);
      if (!kRecords) return;
      if (settings_.AddCombos) {
        outward_.AddCombination({old, value, static_cast<std::uint32_t>(address)});
      }
      if (settings_.MakeLog) log_.Replaced(old, value, address);
    } else if (kRecords && settings_.MakeLog) {
      log_.Mismatch(address, old);
    }
  }

  // Random addresses are scattered over the file, so each visit would wait for memory. The
  // draws of an iteration never depend on the file, so iterations are drawn a batch ahead, in the
  // order one iteration at a time would draw them, and their bytes asked for at once: while one
  // batch is visited, the next one's bytes are on their way, and memory is never left idle.
  void VisitRandomAddresses(const AddressChooser& chooser, const NewValueComputer& values,
                            const SearchConditionTester& search) {
    if (settings_.AddCombos || settings_.MakeLog) {
      VisitRandomAddresses<true>(chooser, values, search);
    } else {
      VisitRandomAddresses<false>(chooser, values, search);
    }
  }

  static constexpr int kBatch = 32;
  struct DrawnBatch {
    std::int64_t first = 0;  // its first iteration
    int size = 0;
    RandomGenerator before;  // the generator before its first draw
    std::int64_t addresses[kBatch];
    std::uint8_t values[kBatch];
  };

  // The generator is a local copy while the batches run: the bytes stored on the way could
  // otherwise be any object's, and the compiler would keep the generator in memory.
  GLITCHMILL_ALWAYS_INLINE void DrawBatch(DrawnBatch& batch, std::int64_t first,
                                          const AddressChooser& chooser,
                                          const NewValueComputer& values, bool drawsValues,
                                          RandomGenerator& random) {
    batch.first = first;
    batch.size = static_cast<int>(std::min<std::int64_t>(kBatch, count_ - first + 1));
    batch.before = random;
    for (int j = 0; j < batch.size; ++j) {
      batch.addresses[j] = AsStepOf(chooser, [&] { return chooser.Choose(first + j, random); });
      if (drawsValues) batch.values[j] = values.Draw(random);
      target_.Prefetch(batch.addresses[j]);
    }
  }

  // Where every old byte matches and every new value is drawn, recording nothing, an old byte
  // is never needed (but the last, for the session): the new ones are stored unread, straight
  // into the target's memory when every address the run can choose lies there.
  std::uint8_t* BytesToStoreUnread(const AddressChooser& chooser, const NewValueComputer& values,
                                   const SearchConditionTester& search) {
    const auto window = search.Window();
    if (!values.DrawsRandomly() || !window || window->Empty || window->Width != 0xFF)
      return nullptr;
    const std::int64_t highest = chooser.HighestChoice();
    return highest < 0 ? nullptr : target_.BytesInMemory(0, highest + 1);
  }

  template <bool kRecords>
  void VisitRandomAddresses(const AddressChooser& chooser, const NewValueComputer& values,
                            const SearchConditionTester& search) {
    const bool drawsValues = values.DrawsRandomly();
    std::uint8_t* const unread = kRecords ? nullptr : BytesToStoreUnread(chooser, values, search);
    if (unread != nullptr && chooser.RandomAddressCount() != 0 && values.DrawsWholeBytes()) {
      StoreRandomBytesUnread(unread, chooser, values, search);
      return;
    }
    RandomGenerator random = state_.Random;
    DrawnBatch batches[2];
    DrawBatch(batches[0], 1, chooser, values, drawsValues, random);
    for (int current = 0;; current ^= 1) {
      DrawnBatch& batch = batches[current];
      const std::int64_t next = batch.first + batch.size;
      int j = 0;
      bool visiting = false;
      try {
        if (((batch.first - 1) & kCheckpointMask) == 0 && batch.first > 1)
          Checkpoint(batch.first - 1);
        if (next <= count_)
          DrawBatch(batches[current ^ 1], next, chooser, values, drawsValues, random);
        visiting = true;
        if (unread != nullptr) {
          // The last of these reads its old byte: a checkpoint that stops the run before the
          // next batch leaves it in the session, as a visit would.
          const int stored = batch.size - (next > count_ ? 1 : 0);
          for (; j < stored - 1; ++j) unread[batch.addresses[j]] = batch.values[j];
          if (j < stored) {
            state_.LastOldValue = unread[batch.addresses[j]];
            unread[batch.addresses[j]] = batch.values[j];
            ++j;
          }
        }
        for (; j < batch.size; ++j) {
          Visit<kRecords>(batch.addresses[j], values, search,
                          drawsValues ? &batch.values[j] : nullptr);
        }
      } catch (...) {
        // Leave the generator where one iteration at a time would have left it: after the
        // failing iteration's draws (its value is drawn only once its byte was read), not
        // after those drawn ahead of it; before the batch when the run stopped before it.
        random = batch.before;
        for (int k = 0; visiting && k <= j; ++k) {
          chooser.Choose(batch.first + k, random);
          if (drawsValues && (k < j || visitRead_)) values.Draw(random);
        }
        state_.Random = random;
        throw;
      }
      if (next > count_) {
        state_.Random = random;
        return;
      }
    }
  }

  // Random addresses of the whole file given random bytes, unread and unrecorded: iterations
  // 1 .. count - 1 in a loop of their own (StoreRandomBytes), a stretch between two checkpoints
  // at a time; the last one visited as any other, so that the session keeps its old byte (as it
  // does the last old byte of a stretch when a checkpoint stops the run). Checkpoints fall where
  // the batches' do: after each 65,536 iterations.
  void StoreRandomBytesUnread(std::uint8_t* bytes, const AddressChooser& chooser,
                              const NewValueComputer& values, const SearchConditionTester& search) {
    RandomGenerator random = state_.Random;
    std::int64_t done = 0;
    try {
      for (;;) {
        if (done > 0 && (done & kCheckpointMask) == 0) Checkpoint(done);
        if (done == count_ - 1) break;
        const std::int64_t stretch =
            std::min(count_ - 1 - done, kCheckpointMask + 1 - (done & kCheckpointMask));
        state_.LastOldValue = StoreRandomBytes(bytes, chooser.RandomAddressCount(), random, stretch);
        done += stretch;
      }
    } catch (...) {
      state_.Random = random;
      throw;
    }
    const std::int64_t address = chooser.Choose(count_, random);
    const std::uint8_t value = values.Draw(random);
    state_.Random = random;
    Visit<false>(address, values, search, &value);
  }

  // Visits 2..count of "all bytes in range" in place, a block of the file at a time, when every
  // visit would compute its value by the same rule from the old value alone and record nothing.
  // Returns false when that is not so.
  bool RewriteRange(std::int64_t second, const NewValueComputer& values,
                    const SearchConditionTester& search) {
    const auto affine = values.Affine();
    const auto window = search.Window();
    if (!affine || !window) return false;
    std::uint8_t lastOld = state_.LastOldValue;
    try {
      std::int64_t done = 1;
      target_.ChangeRange(second, count_ - 1, [&](std::uint8_t* bytes, std::size_t length) {
        Checkpoint(done);
        done += static_cast<std::int64_t>(length);
        lastOld = bytes[length - 1];
        return !window->Empty && RewriteBytes(bytes, length, *affine, *window);
      });
    } catch (...) {
      state_.LastOldValue = lastOld;
      throw;
    }
    state_.LastOldValue = lastOld;
    return true;
  }

  // A plain loop over bytes, written so that the compiler can vectorise it.
  static bool RewriteBytes(std::uint8_t* bytes, std::size_t length,
                           const NewValueComputer::AffineForm& value,
                           const SearchConditionTester::ByteWindow& window) {
    std::uint8_t changed = 0;
    for (std::size_t k = 0; k < length; ++k) {
      const std::uint8_t old = bytes[k];
      const auto replacement = static_cast<std::uint8_t>((old & value.Keep) + value.Add);
      const bool matches = static_cast<std::uint8_t>(old - window.Low) <= window.Width;
      const std::uint8_t result = matches ? replacement : old;
      changed |= static_cast<std::uint8_t>(result ^ old);
      bytes[k] = result;
    }
    return changed != 0;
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
    if (!settings_.StaysSilent()) outward_.ShowMessage(failure.text);
    CloseOpenedTarget();
    EndListUpdate();
    if (settings_.MakeLog) LogFailure(failure.cause);
    CloseUnopenedTarget();
  }

  // Must not throw: it is the last word on a run.
  void HandleGeneralFailure(const Failure& failure) noexcept {
    try {
      ShowWindowIfHidden();
      if (!settings_.StaysSilent()) outward_.ShowMessage(ErrorReport(failure));
    } catch (...) {
      // The front end could not show the failure; the files below must still be closed.
    }
    try {
      CloseOpenedTarget();
      EndListUpdate();
      if (settings_.MakeLog) LogFailure(failure);
      CloseUnopenedTarget();
    } catch (...) {
      try {
        if (!settings_.StaysSilent()) outward_.ShowMessage(kErrorWhenClosingFiles);
      } catch (...) {
      }
    }
  }

  // A target that was opened has had its failure reported with the run's: closing it reports
  // nothing more. The rows whose bytes its write-backs lost then leave the list.
  void CloseOpenedTarget() {
    if (targetOpened_ && target_.IsOpen()) {
      try {
        target_.Close();
      } catch (const Failure&) {
      }
    }
    for (const ByteFile::LostBytes& lost : target_.Lost())
      outward_.RemoveAddedCombinations(lost.First, lost.Count);
  }

  // A target that never opened fails its closing step ("File not open"), which the front end
  // reports as the files' closing error.
  void CloseUnopenedTarget() {
    if (!targetOpened_) target_.Close();
  }

  // The failure entry; a log that never opened fails it ("File not open") like the target, one
  // that opened and failed since says nothing more.
  void LogFailure(const Failure& failure) {
    if (!logOpened_) {
      log_.Failed(failure);
      return;
    }
    try {
      log_.Failed(failure);
    } catch (const Failure&) {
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
  // Held from before the copy to the end of the run, and let go after every file of the run
  // closed (members go in reverse order).
  std::optional<WritingLock> lock_;
  ByteFile target_;
  CorruptionLog log_;
  // Made once the target's size is known.
  std::optional<AddressChooser> chooser_;
  std::int64_t count_ = 0;
  std::int32_t sequenceCounter_ = 0;
  bool listUpdateOpen_ = false;
  bool targetOpened_ = false;
  bool logOpened_ = false;
  // The visit going on has read its byte (and so drawn its value, one iteration at a time).
  bool visitRead_ = false;
  bool rangeRewrittenInCopy_ = false;
};

}  // namespace

RunOutcome CorruptionRun(const CorruptionSettings& settings, SessionState& state,
                         OutwardOperations& outward) {
  return Run(settings, state, outward).Execute();
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "common/failure.h"
#include "common/random_generator.h"
#include "engine/corruption_settings.h"
#include "engine/run_texts.h"

namespace glitchmill {

// The range failure: kind "Exception", text "Range formatted incorrectly".
Failure RangeFailure();

struct AddressRange {
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// The address range of the two texts, both ends included, at least two addresses long and
// ending at or before lastAddress. Throws the conversion failure of the first text that does not
// convert, or the range failure.
AddressRange CheckAddressRange(std::string_view startText, std::string_view endText,
                               std::int64_t lastAddress);

// The address that iteration `iteration` (counted from 1) visits.
std::int64_t ChooseAddress(const CorruptionSettings& settings, std::int64_t lastAddress,
                           std::int64_t iteration, RandomGenerator& random);

// The value that replaces `old`; advances the byte sequence's counter when the sequence is used.
std::uint8_t ComputeNewValue(const CorruptionSettings& settings,
                             const RandomByteRangeParameters& randomByteRange,
                             const ByteSequenceParameters& byteSequence, RandomGenerator& random,
                             std::uint8_t old, std::int32_t& sequenceCounter);

// Whether `old` may be replaced.
bool TestSearchCondition(const CorruptionSettings& settings, std::uint8_t old);

// The same four computations with their texts converted and checked once. A run calls them up
// to a billion times; since nothing changes the texts during a run, keeping each outcome (value
// or failure) gives exactly the results and failures that converting every time would, and a
// kept failure is still thrown only at the step that needs the value.
//
// The address and search parts know how the run reports their failures: FailureText() is the
// fixed box text for texts the user can correct, or null when the failure is reported as it is
// (ErrorReport). The value part's one failure, a step that does not convert, is always reported
// as it is.

class AddressChooser {
 public:
  AddressChooser(const CorruptionSettings& settings, std::int64_t lastAddress);

  const char* FailureText() const {
    return mode_ == AddressMode::SingleAddress ? kIncorrectHexExpression
                                               : kIncorrectHexExpressionOrRange;
  }

  // How many addresses the range holds, both ends included; throws the range's failure.
  std::int64_t RangeSize() const {
    ThrowIfFailed();
    return last_ - first_ + 1;
  }

  // The first and last address of one address or a range, without drawing anything; throws
  // the mode's failure like the first Choose would. Not for random addresses of the whole file.
  std::pair<std::int64_t, std::int64_t> Span() const {
    ThrowIfFailed();
    return {first_, mode_ == AddressMode::SingleAddress ? first_ : last_};
  }

  // The highest address Choose can give; -1 when it would fail or give none in the file.
  std::int64_t HighestChoice() const noexcept {
    if (failure_) return -1;
    switch (mode_) {
      case AddressMode::RandomAddresses:
        return static_cast<std::int64_t>(randomAddressCount_) - 1;
      case AddressMode::RandomInRange:
      case AddressMode::AllInRange:
        return last_;
      case AddressMode::SingleAddress:
        break;
    }
    return first_;
  }

  // For random addresses of the whole file: how many there are to choose from (Choose draws
  // Below of it); 0 in the other modes.
  std::uint32_t RandomAddressCount() const noexcept {
    return mode_ == AddressMode::RandomAddresses && !failure_ ? randomAddressCount_ : 0;
  }

  std::int64_t Choose(std::int64_t iteration, RandomGenerator& random) const {
    switch (mode_) {
      case AddressMode::RandomAddresses:
        return random.Below(randomAddressCount_);
      case AddressMode::RandomInRange:
        ThrowIfFailed();
        return random.Between(first_, last_ + 1);
      case AddressMode::AllInRange:
        ThrowIfFailed();
        return first_ + (iteration - 1);
      case AddressMode::SingleAddress:
        break;
    }
    ThrowIfFailed();
    return first_;
  }

 private:
  void ThrowIfFailed() const {
    if (failure_) [[unlikely]]
      throw *failure_;
  }

  AddressMode mode_;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
  std::uint32_t randomAddressCount_ = 0;
  std::optional<Failure> failure_;
};

class NewValueComputer {
 public:
  NewValueComputer(const CorruptionSettings& settings,
                   const RandomByteRangeParameters& randomByteRange,
                   const ByteSequenceParameters& byteSequence);

  std::uint8_t Compute(std::uint8_t old, std::int32_t& sequenceCounter,
                       RandomGenerator& random) const {
    switch (mode_) {
      case ValueMode::WriteRandom:
        return Draw(random);
      case ValueMode::WriteZeroes:
        return 0;
      case ValueMode::WriteSpecifiedValue:
        return byteSequence_.Enabled ? NextInSequence(sequenceCounter) : specifiedValue_;
      case ValueMode::IncreaseBy:
        ThrowIfStepFailed();
        return static_cast<std::uint8_t>(old + step_);
      case ValueMode::DecreaseBy:
        ThrowIfStepFailed();
        return static_cast<std::uint8_t>(old - step_);
    }
    return 0;
  }

  // Only "Write Random" draws: one value per iteration, whatever the old value.
  bool DrawsRandomly() const { return mode_ == ValueMode::WriteRandom; }
  // Draws any byte at all, as Below(256) (no random range narrows it).
  bool DrawsWholeBytes() const { return DrawsRandomly() && !randomByteRange_.Enabled; }
  std::uint8_t Draw(RandomGenerator& random) const {
    if (randomByteRange_.Enabled) {
      return static_cast<std::uint8_t>(
          random.Between(randomByteRange_.Low, randomByteRange_.High + 1));
    }
    return static_cast<std::uint8_t>(random.Below(256));
  }

  // The new value as (old & keep) + add, for the modes where it depends on the old value alone;
  // nullopt for random values, sequences, and a step that did not convert.
  struct AffineForm {
    std::uint8_t Keep;
    std::uint8_t Add;
  };
  std::optional<AffineForm> Affine() const;

 private:
  std::uint8_t NextInSequence(std::int32_t& counter) const {
    const std::int64_t value =
        byteSequence_.Falling ? byteSequence_.Start - counter : byteSequence_.Start + counter;
    const auto byte = static_cast<std::uint8_t>(value);
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1);
    if (byte == byteSequence_.End) counter = 0;
    return byte;
  }

  void ThrowIfStepFailed() const {
    if (stepFailure_) [[unlikely]]
      throw *stepFailure_;
  }

  ValueMode mode_;
  std::uint8_t specifiedValue_;
  std::uint32_t step_ = 0;
  std::optional<Failure> stepFailure_;
  RandomByteRangeParameters randomByteRange_;
  ByteSequenceParameters byteSequence_;
};

class SearchConditionTester {
 public:
  explicit SearchConditionTester(const CorruptionSettings& settings);

  // A specified byte that does not convert is reported as it is.
  const char* FailureText() const {
    return condition_ == SearchCondition::ByteRange ? kIncorrectHexExpressionOrRange : nullptr;
  }

  bool Matches(std::uint8_t old) const {
    if (condition_ == SearchCondition::AllBytes) return true;
    if (failure_) [[unlikely]]
      throw *failure_;
    return low_ <= old && old <= high_;
  }

  // The matching old values as (old - Low) mod 256 <= Width, or none at all; nullopt when the
  // condition's texts did not convert or were rejected.
  struct ByteWindow {
    std::uint8_t Low;
    std::uint8_t Width;
    bool Empty;
  };
  std::optional<ByteWindow> Window() const;

 private:
  SearchCondition condition_;
  // SpecifiedByte keeps its one value as low and high.
  std::int64_t low_ = 0;
  std::int64_t high_ = 0;
  std::optional<Failure> failure_;
};

}  // namespace glitchmill

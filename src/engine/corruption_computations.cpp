#include "engine/corruption_computations.h"

#include <algorithm>

#include "hex/hex_text.h"

namespace glitchmill {

Failure RangeFailure() { return Failure(kGeneralFailureKind, "Range formatted incorrectly"); }

AddressRange CheckAddressRange(std::string_view startText, std::string_view endText,
                               std::int64_t lastAddress) {
  const std::int64_t start = ParseHex(startText);
  const std::int64_t end = ParseHex(endText);
  if (end <= start || end > lastAddress) throw RangeFailure();
  return {start, end};
}

AddressChooser::AddressChooser(const CorruptionSettings& settings, std::int64_t lastAddress)
    : mode_(settings.AddressMode),
      // LastAddress + 1 as a signed 32-bit count, drawn from as an unsigned one.
      randomAddressCount_(static_cast<std::uint32_t>(lastAddress + 1)) {
  try {
    switch (mode_) {
      case AddressMode::SingleAddress:
        first_ = ParseHex(settings.SingleAddressText);
        if (first_ > lastAddress) throw RangeFailure();
        break;
      case AddressMode::RandomInRange:
      case AddressMode::AllInRange: {
        const AddressRange range =
            CheckAddressRange(settings.RangeStartText, settings.RangeEndText, lastAddress);
        first_ = range.Start;
        last_ = range.End;
        break;
      }
      case AddressMode::RandomAddresses:
        break;
    }
  } catch (const Failure& failure) {
    failure_ = failure;
  }
}

NewValueComputer::NewValueComputer(const CorruptionSettings& settings,
                                   const RandomByteRangeParameters& randomByteRange,
                                   const ByteSequenceParameters& byteSequence)
    : mode_(settings.ValueMode),
      specifiedValue_(settings.SpecifiedValue),
      randomByteRange_(randomByteRange),
      byteSequence_(byteSequence) {
  if (mode_ != ValueMode::IncreaseBy && mode_ != ValueMode::DecreaseBy) return;
  try {
    step_ = static_cast<std::uint32_t>(ParseHex(settings.StepText));
  } catch (const Failure& failure) {
    stepFailure_ = failure;
  }
}

SearchConditionTester::SearchConditionTester(const CorruptionSettings& settings)
    : condition_(settings.SearchCondition) {
  try {
    switch (condition_) {
      case SearchCondition::SpecifiedByte:
        low_ = high_ = ParseHex(settings.SearchByteText);
        break;
      case SearchCondition::ByteRange:
        low_ = ParseHex(settings.SearchLowText);
        high_ = ParseHex(settings.SearchHighText);
        if (high_ <= low_ || high_ > 255) throw RangeFailure();
        break;
      case SearchCondition::AllBytes:
        break;
    }
  } catch (const Failure& failure) {
    failure_ = failure;
  }
}

std::optional<NewValueComputer::AffineForm> NewValueComputer::Affine() const {
  switch (mode_) {
    case ValueMode::WriteZeroes:
      return AffineForm{0, 0};
    case ValueMode::WriteSpecifiedValue:
      if (byteSequence_.Enabled) return std::nullopt;
      return AffineForm{0, specifiedValue_};
    case ValueMode::IncreaseBy:
    case ValueMode::DecreaseBy:
      if (stepFailure_) return std::nullopt;
      return AffineForm{0xFF, static_cast<std::uint8_t>(mode_ == ValueMode::IncreaseBy
                                                            ? step_
                                                            : std::uint32_t{0} - step_)};
    case ValueMode::WriteRandom:
      break;
  }
  return std::nullopt;
}

std::optional<SearchConditionTester::ByteWindow> SearchConditionTester::Window() const {
  if (condition_ == SearchCondition::AllBytes) return ByteWindow{0, 0xFF, false};
  if (failure_) return std::nullopt;
  const std::int64_t low = std::max<std::int64_t>(low_, 0);
  const std::int64_t high = std::min<std::int64_t>(high_, 0xFF);
  if (high < low) return ByteWindow{0, 0, true};
  return ByteWindow{static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high - low), false};
}

std::int64_t ChooseAddress(const CorruptionSettings& settings, std::int64_t lastAddress,
                           std::int64_t iteration, RandomGenerator& random) {
  return AddressChooser(settings, lastAddress).Choose(iteration, random);
}

std::uint8_t ComputeNewValue(const CorruptionSettings& settings,
                             const RandomByteRangeParameters& randomByteRange,
                             const ByteSequenceParameters& byteSequence, RandomGenerator& random,
                             std::uint8_t old, std::int32_t& sequenceCounter) {
  return NewValueComputer(settings, randomByteRange, byteSequence)
      .Compute(old, sequenceCounter, random);
}

bool TestSearchCondition(const CorruptionSettings& settings, std::uint8_t old) {
  return SearchConditionTester(settings).Matches(old);
}

}  // namespace glitchmill

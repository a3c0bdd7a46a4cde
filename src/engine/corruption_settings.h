#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace glitchmill {

// How many addresses one run visits: a rule of the run, kept by the window's count field, the
// command line's check and the run itself (a range of more addresses is cut to its first ones).
inline constexpr std::int32_t kLowestRunCount = 1;
inline constexpr std::int32_t kHighestRunCount = 999999999;
// A count (a typed one, or the size of a range of addresses) kept within the bounds; a range
// wider than the largest count visits that many addresses.
constexpr std::int32_t ClampRunCount(std::int64_t count) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(count, kLowestRunCount, kHighestRunCount));
}

enum class ValueMode { WriteRandom, WriteZeroes, WriteSpecifiedValue, IncreaseBy, DecreaseBy };

enum class AddressMode { SingleAddress, RandomInRange, AllInRange, RandomAddresses };

enum class SearchCondition { SpecifiedByte, ByteRange, AllBytes };

// Everything one run reads from its front end, taken once at the start of the run. Hexadecimal
// fields stay text: the run converts each at the step that needs it, so a bad text fails there.
struct CorruptionSettings {
  std::int32_t Count = 1;  // kLowestRunCount to kHighestRunCount
  ::glitchmill::ValueMode ValueMode = ::glitchmill::ValueMode::WriteRandom;
  std::uint8_t SpecifiedValue = 255;
  std::string StepText = "01";
  ::glitchmill::AddressMode AddressMode = ::glitchmill::AddressMode::RandomAddresses;
  std::string SingleAddressText = "00000000";
  std::string RangeStartText = "00000000";
  std::string RangeEndText = "00000000";
  ::glitchmill::SearchCondition SearchCondition = ::glitchmill::SearchCondition::AllBytes;
  std::string SearchByteText = "FF";
  std::string SearchLowText = "00";
  std::string SearchHighText = "FF";
  bool MakeLog = false;
  bool AddCombos = true;
  bool ClearCombos = true;
  bool OverwriteSource = false;
  bool HideWindow = false;
  bool AutoRandomize = true;
  // Set by a batch of combinations for its rows after row 0, for the two effects below.
  bool BatchMode = false;

  // The run writes into the target as it stands: no copy of the source first.
  bool SkipsTheCopy() const { return BatchMode; }
  // The run shows no box; its failures reach the batch, which reports them once.
  bool StaysSilent() const { return BatchMode; }
};

// With Enabled, "Write Random" draws from Low to High, both included, instead of 0 to 255.
struct RandomByteRangeParameters {
  bool Enabled = false;
  std::int64_t Low = 0;
  std::int64_t High = 255;
};

// With Enabled, "Write Specified Value" writes Start, Start +/- 1, ..., End, then Start again;
// Falling is on exactly when Start > End.
struct ByteSequenceParameters {
  bool Enabled = false;
  std::int64_t Start = 0;
  std::int64_t End = 255;
  bool Falling = false;
};

}  // namespace glitchmill

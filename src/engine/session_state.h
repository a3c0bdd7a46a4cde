#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/corruption_settings.h"
#include "engine/random_generator.h"

namespace glitchmill {

// The state that outlives a single run or event. Each front end owns exactly one and hands it to
// the operations that need it; nothing in the core keeps state of its own.
struct SessionState {
  // Paths are UTF-8. TargetPath may be a bare name, resolved against the current folder.
  std::string SourcePath;
  std::string TargetPath;
  // Size - 1 of the file last measured (-1 after a run on an empty target), capped at 7FFFFFFF:
  // addresses are 32-bit, so the first 2 GiB of a larger file are reachable.
  std::int64_t LastAddress = 0;
  // The byte read at the most recent iteration of any run.
  std::uint8_t LastOldValue = 0;
  // On only while a batch of combinations drives the run: no copy of the source, no boxes.
  bool BatchMode = false;
  bool FixedTargetName = false;
  bool RandomizeTargetEveryRun = false;
  RandomByteRangeParameters RandomByteRange;
  ByteSequenceParameters ByteSequence;
  // How far the range moves shift the address range; the run itself never uses it.
  std::int64_t RangeStep = 256;
  RandomGenerator Random;
};

inline constexpr std::int64_t kHighestAddress = 0x7FFFFFFF;

// LastAddress for a file of `size` bytes, without a floor: -1 for an empty file.
inline std::int64_t LastAddressOfSize(std::int64_t size) {
  return std::min(size - 1, kHighestAddress);
}

}  // namespace glitchmill

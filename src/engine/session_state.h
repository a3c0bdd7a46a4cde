#pragma once

#include <cstdint>
#include <string>

#include "common/random_generator.h"
#include "engine/corruption_settings.h"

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
  // The target lies where nobody sees it before the run ends (a hunt's run folder, a variant's
  // temporary name): its copy of the source is written in place, with no temporary file of its
  // own renamed over it, and no lock keeps other writers out.
  bool TargetIsPrivate = false;
  bool FixedTargetName = false;
  bool RandomizeTargetEveryRun = false;
  RandomByteRangeParameters RandomByteRange;
  ByteSequenceParameters ByteSequence;
  // How far the range moves shift the address range; the run itself never uses it.
  std::int64_t RangeStep = 256;
  RandomGenerator Random;
};

}  // namespace glitchmill

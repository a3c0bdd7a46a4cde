#pragma once

#include <cstdint>
#include <string>

#include "engine/corruption_run.h"
#include "engine/corruption_settings.h"

namespace glitchmill {

// How a run corrupts, as `glitchmill-cli corrupt` takes it besides the paths and the seed: the
// run's settings and the two hidden parameters of the value it writes.
struct CorruptionOptions {
  CorruptionSettings Settings;
  RandomByteRangeParameters RandomByteRange;
  ByteSequenceParameters ByteSequence;
};

// A run into a fresh copy `targetPath` of `sourcePath`, its generator seeded with `seed` and
// nothing drawn before the run: the bytes of `glitchmill-cli corrupt SOURCE --seed SEED --target
// TARGET` with the same options. The rows go to `outward` (AddCombos is on), no log is written,
// and the source is never written whatever the options say. `targetPath` must be where nobody
// sees it before this returns (a run's private folder, a temporary name): it is written in place.
RunOutcome CorruptSeededCopy(const CorruptionOptions& options, const std::string& sourcePath,
                             const std::string& targetPath, std::uint64_t seed,
                             OutwardOperations& outward);

}  // namespace glitchmill

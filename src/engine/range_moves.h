#pragma once

#include <cstdint>

namespace glitchmill {

enum class RangeMove { Down, Up };

// The moves only act on a file of two bytes or more. A LastAddress below 1 (an empty target
// leaves -1 behind) counts like 0, so the step can never be lowered below 1 that way.
inline bool RangeMoveApplies(std::int64_t lastAddress) { return lastAddress >= 1; }

// The step a move uses: lowered to LastAddress when larger (and kept lowered afterwards).
inline std::int64_t StepWithin(std::int64_t step, std::int64_t lastAddress) {
  return step > lastAddress ? lastAddress : step;
}

// The range's ends after a move by `step`, each clamped on its own: down keeps the start at 0
// or above and the end at `step` or above; up keeps the start at LastAddress - step or below and
// the end at LastAddress or below.
std::int64_t MovedRangeStart(RangeMove move, std::int64_t start, std::int64_t step,
                             std::int64_t lastAddress);
std::int64_t MovedRangeEnd(RangeMove move, std::int64_t end, std::int64_t step,
                           std::int64_t lastAddress);

}  // namespace glitchmill

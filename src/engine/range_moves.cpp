#include "engine/range_moves.h"

namespace glitchmill {

std::int64_t MovedRangeStart(RangeMove move, std::int64_t start, std::int64_t step,
                             std::int64_t lastAddress) {
  if (move == RangeMove::Down) return start - step < 0 ? 0 : start - step;
  return start + step > lastAddress - step ? lastAddress - step : start + step;
}

std::int64_t MovedRangeEnd(RangeMove move, std::int64_t end, std::int64_t step,
                           std::int64_t lastAddress) {
  if (move == RangeMove::Down) return end - step < step ? step : end - step;
  return end + step > lastAddress ? lastAddress : end + step;
}

}  // namespace glitchmill

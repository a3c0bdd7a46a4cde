#pragma once

#include <cstdint>

namespace glitchmill {

// One byte a run replaced. Kept as numbers (8 bytes) and turned into text only when shown or
// saved, so a run of millions of replacements stays small.
struct Combination {
  std::uint8_t Old = 0;
  std::uint8_t New = 0;
  std::uint32_t Address = 0;

  friend bool operator==(const Combination&, const Combination&) = default;
};

}  // namespace glitchmill

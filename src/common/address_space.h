#pragma once

#include <algorithm>
#include <cstdint>

namespace glitchmill {

// Addresses are signed 32-bit numbers everywhere (fields, the combination list, the combination
// file), so only the first 2 GiB of a file can be reached, however large it is.
inline constexpr std::int64_t kHighestAddress = 0x7FFFFFFF;

// The last reachable address of a file of `size` bytes, without a floor: -1 for an empty file.
inline std::int64_t LastAddressOfSize(std::int64_t size) {
  return std::min(size - 1, kHighestAddress);
}

}  // namespace glitchmill

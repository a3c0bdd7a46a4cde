#pragma once

#include <cstdint>

namespace glitchmill::testing {

// The memory this process holds in RAM now (resident set; working set on Windows), in bytes.
std::uint64_t ResidentBytes();

}  // namespace glitchmill::testing

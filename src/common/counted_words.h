#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glitchmill {

// A count with its noun as a reader says it: "1 finding", "0 findings", "3 findings".
inline std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace glitchmill

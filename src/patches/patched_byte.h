#pragma once

#include <cstdint>
#include <string_view>

namespace glitchmill {

// One byte a patch sets: where, and to what.
struct PatchedByte {
  std::int64_t Address = 0;
  std::uint8_t Value = 0;
  friend bool operator==(const PatchedByte&, const PatchedByte&) = default;
};

// The kind of every failure a patch's text gives: not a patch, a damaged one, one for another
// file, one that cannot say what is asked of it.
inline constexpr std::string_view kPatchErrorKind = "EPatchError";

}  // namespace glitchmill

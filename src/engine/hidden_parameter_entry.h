#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/corruption_settings.h"

namespace glitchmill {

// A hexadecimal entry for a hidden parameter, after its check: at most `width` characters,
// padded on the left with "0" to `width` (empty text gives all zeros), hexadecimal digits only,
// then converted like every field and widened with its sign.
struct CheckedHexEntry {
  std::string Text;  // the padded text, in the case it was typed
  std::int64_t Value = 0;
};
std::optional<CheckedHexEntry> CheckHexEntry(std::string_view text, int width);

// The random byte range from two entries of two digits: rejected unless low < high <= 255.
std::optional<RandomByteRangeParameters> CheckRandomByteRange(std::string_view lowText,
                                                              std::string_view highText);

// The byte sequence from two entries of two digits: rejected when start = end or end > 255.
// A start above the end makes the sequence fall.
std::optional<ByteSequenceParameters> CheckByteSequence(std::string_view startText,
                                                        std::string_view endText);

}  // namespace glitchmill

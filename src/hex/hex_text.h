#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace glitchmill {

// Reads hexadecimal text the way every field of the tool does: "$" is put in front and the
// result converted as a signed 32-bit integer. Digits of either case, leading zeros free, at
// most eight significant digits; 80000000..FFFFFFFF come out negative (two's complement).
// Anything else throws the conversion failure (kind "EConvertError").
std::int32_t ParseHex(std::string_view text);

// The same rule with up to sixteen significant digits, giving a signed 64-bit integer.
std::int64_t ParseHex64(std::string_view text);

// Upper-case hexadecimal, left-padded with "0" to at least `digits`; never cut. A negative value
// shows its two's complement in 8 digits (32-bit) or 16 digits (64-bit).
std::string FormatHex(std::int32_t value, int digits);
std::string FormatHex(std::int64_t value, int digits);

// The conversion failure for `text` as the user typed it (without the "$").
Failure ConvertFailure(std::string_view text);

}  // namespace glitchmill

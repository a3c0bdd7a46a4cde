#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glitchmill {

bool IsHexDigit(char c);
bool IsDecimalDigit(char c);

// The texts a hex field of `width` digits takes, one after the other, when the focus leaves it:
// empty first when any character is not a hex digit, then one "0" more in front at a time until
// the text is `width` long. Empty when nothing changes. Case is kept; longer texts stay as they
// are.
std::vector<std::string> HexFieldExitSteps(std::string_view text, int width);

// The byte a byte field's text stands for where a number must be had at once (the specified
// value): the converted text kept within 0..255, and 0 when it does not convert.
std::uint8_t ByteOfHexText(std::string_view text);

// The converters' results: the decimal text of a hexadecimal entry (up to sixteen significant
// digits, two's complement, so FFFFFFFFFFFFFFFF is -1), and the hexadecimal text (at least eight
// upper-case digits) of a decimal entry from 0 to 9223372036854775807. nullopt for anything else:
// an empty text, a character outside the base (signs and spaces included), a value too large.
std::optional<std::string> HexToDecimalText(std::string_view hex);
std::optional<std::string> DecimalToHexText(std::string_view decimal);

}  // namespace glitchmill

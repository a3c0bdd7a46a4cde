#include "hex/hex_field_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/failure.h"
#include "hex/hex_text.h"

namespace glitchmill {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

std::uint8_t ByteOfHexText(std::string_view text) {
  try {
    return static_cast<std::uint8_t>(std::clamp(ParseHex(text), 0, 255));
  } catch (const Failure&) {
    return 0;
  }
}

std::vector<std::string> HexFieldExitSteps(std::string_view text, int width) {
  std::vector<std::string> steps;
  std::string current(text);
  if (!std::all_of(current.begin(), current.end(), IsHexDigit)) {
    current.clear();
    if (!text.empty()) steps.push_back(current);
  }
  while (static_cast<int>(current.size()) < width) {
    current.insert(current.begin(), '0');
    steps.push_back(current);
  }
  return steps;
}

std::optional<std::string> HexToDecimalText(std::string_view hex) {
  if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) return std::nullopt;
  try {
    return std::to_string(ParseHex64(hex));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::optional<std::string> DecimalToHexText(std::string_view decimal) {
  if (decimal.empty() || !std::all_of(decimal.begin(), decimal.end(), IsDecimalDigit)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return std::nullopt;
  return FormatHex(value, 8);
}

}  // namespace glitchmill

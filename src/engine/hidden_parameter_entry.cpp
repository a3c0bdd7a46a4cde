#include "engine/hidden_parameter_entry.h"

#include <cctype>

#include "hex/hex_text.h"

namespace glitchmill {

std::optional<CheckedHexEntry> CheckHexEntry(std::string_view text, int width) {
  if (text.size() > static_cast<std::size_t>(width)) return std::nullopt;
  std::string padded(width - text.size(), '0');
  padded.append(text);
  for (char c : padded) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return CheckedHexEntry{padded, ParseHex(padded)};
}

std::optional<RandomByteRangeParameters> CheckRandomByteRange(std::string_view lowText,
                                                              std::string_view highText) {
  const auto low = CheckHexEntry(lowText, 2);
  const auto high = CheckHexEntry(highText, 2);
  if (!low || !high || low->Value >= high->Value || high->Value > 255) return std::nullopt;
  return RandomByteRangeParameters{true, low->Value, high->Value};
}

std::optional<ByteSequenceParameters> CheckByteSequence(std::string_view startText,
                                                        std::string_view endText) {
  const auto start = CheckHexEntry(startText, 2);
  const auto end = CheckHexEntry(endText, 2);
  if (!start || !end || start->Value == end->Value || end->Value > 255) return std::nullopt;
  return ByteSequenceParameters{true, start->Value, end->Value, start->Value > end->Value};
}

}  // namespace glitchmill

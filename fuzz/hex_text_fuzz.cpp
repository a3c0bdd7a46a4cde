// Hexadecimal text as the fields, the converters and the hidden parameters read it.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "engine/hidden_parameter_entry.h"
#include "fuzz_check.h"
#include "hex/hex_field_rules.h"
#include "hex/hex_text.h"

namespace {

using namespace glitchmill;

void ParsesOrFailsAsAConversion(std::string_view text) {
  try {
    const std::int32_t value = ParseHex(text);
    FUZZ_CHECK(ParseHex(FormatHex(value, 8)) == value);
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == "EConvertError");
    FUZZ_CHECK(failure.Message() == ConvertFailure(text).Message());
  }
  try {
    const std::int64_t value = ParseHex64(text);
    FUZZ_CHECK(ParseHex64(FormatHex(value, 16)) == value);
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == "EConvertError");
  }
}

void ConvertersAgree(std::string_view text) {
  if (const auto decimal = HexToDecimalText(text)) {
    FUZZ_CHECK(!decimal->empty());
    if (decimal->front() != '-') {
      const auto hex = DecimalToHexText(*decimal);
      FUZZ_CHECK(hex.has_value());
      FUZZ_CHECK(ParseHex64(*hex) == ParseHex64(text));
    }
  }
  if (const auto hex = DecimalToHexText(text)) FUZZ_CHECK(hex->size() >= 8);
}

void FieldStepsEndAtTheWidth(std::string_view text) {
  for (int width : {2, 8}) {
    const auto steps = HexFieldExitSteps(text, width);
    for (std::size_t i = 1; i < steps.size(); ++i) {
      FUZZ_CHECK(steps[i].size() == steps[i - 1].size() + 1);
    }
    if (!steps.empty()) FUZZ_CHECK(steps.back().size() <= static_cast<std::size_t>(width));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ParsesOrFailsAsAConversion(input);
  ConvertersAgree(input);
  FieldStepsEndAtTheWidth(input);
  // Two texts for the two-field entries: split at the first line break.
  const std::size_t split = input.find('\n');
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? "" : input.substr(split + 1);
  if (const auto entry = CheckHexEntry(first, 8)) FUZZ_CHECK(entry->Text.size() == 8);
  (void)CheckRandomByteRange(first, second);
  (void)CheckByteSequence(first, second);
  return 0;
}

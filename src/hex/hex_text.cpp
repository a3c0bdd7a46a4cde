#include "hex/hex_text.h"

namespace glitchmill {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses into the low `maxDigits` * 4 bits; the caller reinterprets the bits as signed.
std::uint64_t ParseHexBits(std::string_view text, int maxDigits) {
  if (text.empty()) throw ConvertFailure(text);
  std::uint64_t bits = 0;
  int significant = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit < 0) throw ConvertFailure(text);
    if (significant == 0 && digit == 0) continue;
    if (++significant > maxDigits) throw ConvertFailure(text);
    bits = (bits << 4) | static_cast<std::uint64_t>(digit);
  }
  return bits;
}

std::string FormatBits(std::uint64_t bits, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[16];
  int length = 0;
  do {
    buffer[15 - length++] = kDigits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  std::string out;
  if (length < digits) out.assign(digits - length, '0');
  out.append(buffer + 16 - length, length);
  return out;
}

}  // namespace

Failure ConvertFailure(std::string_view text) {
  std::string message = "''$";
  message.append(text);
  message += "'' is not a valid integer value";
  return Failure(kConvertErrorKind, std::move(message));
}

std::int32_t ParseHex(std::string_view text) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseHexBits(text, 8)));
}

std::int64_t ParseHex64(std::string_view text) {
  return static_cast<std::int64_t>(ParseHexBits(text, 16));
}

std::string FormatHex(std::int32_t value, int digits) {
  return FormatBits(static_cast<std::uint32_t>(value), digits);
}

std::string FormatHex(std::int64_t value, int digits) {
  return FormatBits(static_cast<std::uint64_t>(value), digits);
}

}  // namespace glitchmill

#include "cli/duration_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace glitchmill {

std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  double seconds = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 's': text.remove_suffix(1); break;
      case 'm': seconds = 60; text.remove_suffix(1); break;
      case 'h': seconds = 3600; text.remove_suffix(1); break;
      default: break;
    }
  }
  // Digits and a decimal point only (strtod alone would take spaces, signs, hexadecimal).
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
    return std::nullopt;
  // strtod rather than from_chars: the latter's doubles came late to some standard libraries.
  const std::string number(text);
  char* end = nullptr;
  const double count = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(count)) return std::nullopt;
  const double milliseconds = count * seconds * 1000;
  if (milliseconds < 1 || milliseconds > 366.0 * 24 * 3600 * 1000) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(std::llround(milliseconds)));
}

}  // namespace glitchmill

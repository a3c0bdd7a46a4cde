#include "cli/console_outward_operations.h"

#include <algorithm>

namespace glitchmill {

std::int32_t ConsoleOutwardOperations::ShowCount(std::int32_t count) {
  // The limits of the window's count field.
  return std::clamp(count, 1, 999999999);
}

void ConsoleOutwardOperations::ShowMessage(const std::string& text) {
  messages_ << text << '\n' << std::flush;
}

}  // namespace glitchmill

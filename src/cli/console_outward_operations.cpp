#include "cli/console_outward_operations.h"

namespace glitchmill {

void ConsoleOutwardOperations::ShowMessage(const std::string& text) {
  messages_ << text << '\n' << std::flush;
}

}  // namespace glitchmill

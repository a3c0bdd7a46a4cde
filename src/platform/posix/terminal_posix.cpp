#include <unistd.h>

#include "platform/terminal.h"

namespace glitchmill {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace glitchmill

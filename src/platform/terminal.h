#pragma once

namespace glitchmill {

// Whether the standard error stream goes to a terminal, where a progress line can be redrawn
// (and not to a file or a pipe, where it would only pile up).
bool StandardErrorIsTerminal();

}  // namespace glitchmill

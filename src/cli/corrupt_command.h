#pragma once

#include <ostream>

#include "cli/corrupt_request.h"

namespace glitchmill {

enum ExitStatus { kExitCompleted = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Carries out a parsed `corrupt` request: derives or takes the target, runs the corruption,
// writes the combinations when asked, prints the target's path on `out` and every message on
// `messages`.
int RunCorruptCommand(const CorruptRequest& request, std::ostream& out, std::ostream& messages);

}  // namespace glitchmill

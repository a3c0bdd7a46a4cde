#pragma once

#include <ostream>

#include "cli/corrupt_request.h"
#include "common/cancel_flag.h"

namespace glitchmill {

enum ExitStatus { kExitCompleted = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Carries out a parsed `corrupt` request: derives or takes the target, runs the corruption,
// writes the combinations when asked, prints the target's path on `out` and every message on
// `messages`, with the progress of a long run when `showProgress`. `cancel` (Ctrl+C) stops the
// run through its failure path ("EAbort: Operation aborted"); the status is then 130.
int RunCorruptCommand(const CorruptRequest& request, std::ostream& out, std::ostream& messages,
                      bool showProgress = false, const CancelFlag* cancel = nullptr);

}  // namespace glitchmill

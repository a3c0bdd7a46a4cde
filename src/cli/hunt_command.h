#pragma once

#include <ostream>

#include "cli/hunt_request.h"
#include "common/cancel_flag.h"

namespace glitchmill {

// Carries out a parsed `hunt` request (a hunt, or with --merge the joining of folders): prints
// the table of outcomes on `out`, and the progress (when `showProgress`) and a summary on
// `messages`. `cancel` (Ctrl+C) ends the hunt with everything found kept.
int RunHuntCommand(const HuntCommandRequest& request, std::ostream& out, std::ostream& messages,
                   bool showProgress, const CancelFlag* cancel);

}  // namespace glitchmill

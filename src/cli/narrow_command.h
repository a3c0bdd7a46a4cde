#pragma once

#include <ostream>

#include "cli/narrow_request.h"
#include "common/cancel_flag.h"

namespace glitchmill {

// Carries out a parsed `narrow` request: prints the found rows' indices on `out`, and the
// progress (when `showProgress`) and a summary on `messages`. `cancel` (Ctrl+C) ends the search
// with the rows found so far.
int RunNarrowCommand(const NarrowRequest& request, std::ostream& out, std::ostream& messages,
                     bool showProgress, const CancelFlag* cancel);

}  // namespace glitchmill

#pragma once

#include <ostream>

#include "cli/batch_request.h"

namespace glitchmill {

// Loads the combination file, selects the rows asked for, runs the batch, and prints the
// target's path on `out` and every message on `messages`. Returns the exit status.
int RunBatchCommand(const BatchRequest& request, std::ostream& out, std::ostream& messages);

}  // namespace glitchmill

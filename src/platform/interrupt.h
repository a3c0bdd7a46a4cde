#pragma once

#include "common/cancel_flag.h"

namespace glitchmill {

// Turns the user's interrupt (Ctrl+C, Ctrl+Break, SIGINT and SIGTERM on POSIX) into a raised
// cancel flag instead of an abrupt end, so that long work can end cleanly: its programs ended,
// its scratch files removed, what it found so far reported. Lasts until the process ends.
// Calling it again returns the same flag.
const CancelFlag& CancelOnInterrupt();

}  // namespace glitchmill

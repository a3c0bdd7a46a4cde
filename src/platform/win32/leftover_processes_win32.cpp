#include "platform/leftover_processes.h"

namespace glitchmill {

// A run's job object holds everything its program started, detached or not, and ends it with
// the run: nothing is left to adopt.
LeftoverProcessKeeper::LeftoverProcessKeeper() = default;
LeftoverProcessKeeper::~LeftoverProcessKeeper() = default;
int EndLeftoverProcesses() { return 0; }

}  // namespace glitchmill

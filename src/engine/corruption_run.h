#pragma once

#include "engine/corruption_settings.h"
#include "engine/outward_operations.h"
#include "engine/run_texts.h"
#include "engine/session_state.h"

namespace glitchmill {

enum class RunOutcome { Completed, Failed };

// One corruption run: prepares the target (a fresh copy of the source unless the source itself
// is overwritten), visits settings.Count addresses, replaces each byte that meets the search
// condition, records it as a combination and a log entry, and closes everything. Every failure
// is handled and shown inside the run; the outcome only tells callers that want to know.
// Between runs no file of the run is open, whatever happened.
RunOutcome CorruptionRun(const CorruptionSettings& settings, SessionState& state,
                         OutwardOperations& outward);

}  // namespace glitchmill

#pragma once

#include "engine/corruption_options.h"

namespace CLI {
class App;
}

namespace glitchmill {

// Adds the options that say how a run corrupts (--count, --value, --random-range, --sequence,
// --address, --search) to `command`; once parsed, `options` holds them. Values that do not fit
// raise CLI11's validation errors (usage errors).
void AddCorruptionOptions(CLI::App& command, CorruptionOptions& options);

}  // namespace glitchmill

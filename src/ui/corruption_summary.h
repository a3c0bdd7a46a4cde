#pragma once

#include <QString>

#include "engine/corruption_options.h"

namespace glitchmill::ui {

// What one corruption with `options` does, as the form says it: "4 iterations: random addresses,
// random values, any old value."
QString CorruptionSummary(const CorruptionOptions& options);

}  // namespace glitchmill::ui

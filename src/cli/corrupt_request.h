#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/session_request.h"
#include "engine/corruption_options.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli corrupt` was asked to do, as read from its command line.
struct CorruptRequest {
  SessionRequest Session;
  // Settings.OverwriteSource and Settings.AutoRandomize follow Session.
  CorruptionOptions Corruption;
  std::optional<std::string> CombosPath;
};

// Adds the `corrupt` subcommand to `app`; once the command line is parsed, `request` holds it.
// Option values that do not fit raise CLI11's validation errors (usage errors).
CLI::App& AddCorruptCommand(CLI::App& app, CorruptRequest& request);

}  // namespace glitchmill

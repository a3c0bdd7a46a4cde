#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/session_request.h"
#include "engine/corruption_settings.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli corrupt` was asked to do, as read from its command line.
struct CorruptRequest {
  SessionRequest Session;
  CorruptionSettings Settings;  // OverwriteSource and AutoRandomize follow Session
  RandomByteRangeParameters RandomByteRange;
  ByteSequenceParameters ByteSequence;
  std::optional<std::string> CombosPath;
};

// Adds the `corrupt` subcommand to `app`; once the command line is parsed, `request` holds it.
// Option values that do not fit raise CLI11's validation errors (usage errors).
CLI::App& AddCorruptCommand(CLI::App& app, CorruptRequest& request);

}  // namespace glitchmill

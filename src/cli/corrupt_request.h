#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/corruption_settings.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli corrupt` was asked to do, as read from its command line.
struct CorruptRequest {
  std::string SourcePath;
  CorruptionSettings Settings;
  RandomByteRangeParameters RandomByteRange;
  ByteSequenceParameters ByteSequence;
  std::optional<std::string> TargetPath;  // --target; otherwise derived from the source
  bool FixedTargetName = false;
  std::optional<std::string> CombosPath;
  std::optional<std::uint64_t> Seed;
};

// Adds the `corrupt` subcommand to `app`; once the command line is parsed, `request` holds it.
// Option values that do not fit raise CLI11's validation errors (usage errors).
CLI::App& AddCorruptCommand(CLI::App& app, CorruptRequest& request);

}  // namespace glitchmill

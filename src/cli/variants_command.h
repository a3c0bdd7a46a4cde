#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "common/cancel_flag.h"
#include "engine/corruption_options.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli variants` was asked to make.
struct VariantsCommandRequest {
  std::string SourcePath;
  CorruptionOptions Corruption;
  std::uint64_t Runs = 0;
  std::optional<std::uint64_t> Seed;  // otherwise the clock gives one (printed)
  std::string OutFolder;
};

// Adds the `variants` subcommand; returns it, so that the caller can tell whether it was given.
CLI::App& AddVariantsCommand(CLI::App& app, VariantsCommandRequest& request);

// Makes the variants: prints each one's name on `out` as it is made, and a summary (or why it
// stopped) on `messages`. `cancel` (Ctrl+C) stops between two variants; what was made stays.
int RunVariantsCommand(const VariantsCommandRequest& request, std::ostream& out,
                       std::ostream& messages, const CancelFlag* cancel);

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combos/combination_batch.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli apply` or `revert` was asked to do.
struct BatchRequest {
  BatchDirection Direction = BatchDirection::Apply;
  std::string CombosPath;
  std::string SourcePath;
  std::optional<std::string> TargetPath;
  bool Overwrite = false;
  bool FixedTargetName = false;
  bool NotifyMismatch = false;
  std::vector<std::size_t> Rows;  // empty: every row
  std::optional<std::uint64_t> Seed;
};

// Adds the `apply` and `revert` subcommands; the one given fills `request`.
void AddBatchCommands(CLI::App& app, BatchRequest& request);

}  // namespace glitchmill

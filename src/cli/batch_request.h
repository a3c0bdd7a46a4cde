#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/session_request.h"
#include "combos/combination_batch.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli apply` or `revert` was asked to do.
struct BatchRequest {
  BatchDirection Direction = BatchDirection::Apply;
  std::string CombosPath;
  SessionRequest Session;
  bool NotifyMismatch = false;
  std::vector<std::size_t> Rows;  // as given, in any order; empty: every row
};

// Adds the `apply` and `revert` subcommands; the one given fills `request`.
void AddBatchCommands(CLI::App& app, BatchRequest& request);

}  // namespace glitchmill

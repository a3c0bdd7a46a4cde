#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/session_request.h"
#include "testhost/hosted_program.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli narrow` was asked to do.
struct NarrowRequest {
  std::string CombosPath;
  SessionRequest Session;
  TestProgramSetup Program;
  std::string When = "same";
  double TimeoutSeconds = 10;
  std::optional<int> Jobs;  // otherwise one per core
  bool EachRow = false;
  std::optional<std::int64_t> MaxRuns;  // otherwise four per row
  std::vector<std::size_t> Rows;        // as given; empty: every row
  std::optional<std::string> OutPath;
};

// Adds the `narrow` subcommand; returns it, so that the caller can tell whether it was given.
CLI::App& AddNarrowCommand(CLI::App& app, NarrowRequest& request);

}  // namespace glitchmill

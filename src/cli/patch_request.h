#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace glitchmill {

// What `glitchmill-cli export` or `import` was asked to do.
struct PatchRequest {
  std::string CombosPath;  // export: read; import: written
  std::string PatchPath;   // export: written; import: read
  std::string SourcePath;
  std::string Format;             // export: "ips" or "bps"
  std::vector<std::size_t> Rows;  // export: as given; empty: every row
};

// Adds the `export` and `import` subcommands; returns them in that order.
std::pair<CLI::App*, CLI::App*> AddPatchCommands(CLI::App& app, PatchRequest& exportRequest,
                                                 PatchRequest& importRequest);

}  // namespace glitchmill

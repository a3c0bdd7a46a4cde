#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "cli/batch_request.h"
#include "cli/corrupt_request.h"
#include "cli/hunt_request.h"
#include "cli/narrow_request.h"
#include "cli/patch_request.h"
#include "cli/variants_command.h"

namespace glitchmill {

// The whole command line of glitchmill-cli: its subcommands, and what the one given asks for.
class CliCommandLine {
 public:
  CliCommandLine();
  CliCommandLine(const CliCommandLine&) = delete;
  CliCommandLine& operator=(const CliCommandLine&) = delete;

  // Reads the arguments (argv[0] is the program). A usage error or a request for help is
  // printed on `out` or `messages` as CLI11 prints it, and its exit status comes back; nullopt
  // when there is a command to run.
  std::optional<int> Parse(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& messages);
  // Carries out the parsed command; returns its exit status.
  int Run(std::ostream& out, std::ostream& messages);

  bool CorruptGiven() const { return corruptCommand_->parsed(); }
  const CorruptRequest& Corrupt() const { return corrupt_; }
  const BatchRequest& Batch() const { return batch_; }

 private:
  CLI::App app_;
  CorruptRequest corrupt_;
  BatchRequest batch_;
  NarrowRequest narrow_;
  HuntCommandRequest hunt_;
  VariantsCommandRequest variants_;
  PatchRequest export_;
  PatchRequest import_;
  CLI::App* corruptCommand_ = nullptr;
  CLI::App* narrowCommand_ = nullptr;
  CLI::App* huntCommand_ = nullptr;
  CLI::App* variantsCommand_ = nullptr;
  CLI::App* exportCommand_ = nullptr;
  CLI::App* importCommand_ = nullptr;
};

}  // namespace glitchmill

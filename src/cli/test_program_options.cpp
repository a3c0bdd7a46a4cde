#include "cli/test_program_options.h"

#include <CLI/CLI.hpp>

namespace glitchmill {

CLI::Option* AddTestProgramOptions(CLI::App& command, TestProgramSetup& program) {
  CLI::Option* option = command.add_option(
      "--program", program.Program,
      "The test program, started directly (no shell). Example: --program /usr/bin/player");
  option->required()->type_name("PATH");
  command
      .add_option("--before", program.TextBefore,
                  "Text before the copy's path. Example: --before \"--play \"")
      ->type_name("TEXT");
  command
      .add_option("--after", program.TextAfter,
                  "Text after the copy's path; start it with a space. Example: --after \" --quit\"")
      ->type_name("TEXT");
  command.add_flag("--quote", program.QuoteTarget,
                   "Put the copy's path in double quotes. Example: --quote");
  command.add_flag_callback(
      "--bare-name", [&program] { program.FullPath = false; },
      "Give the copy's name without its folder (the program runs in that folder). "
      "Example: --bare-name");
  return option;
}

void AddRunLimitOptions(CLI::App& command, double& timeoutSeconds, std::optional<int>& jobs) {
  command
      .add_option("--timeout", timeoutSeconds,
                  "Seconds a run may take before it counts as a hang (default 10). Example: "
                  "--timeout 2.5")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.001, 86400.0));
  command
      .add_option("--jobs", jobs, "Test runs at once (default: one per core). Example: --jobs 2")
      ->type_name("N")
      ->check(CLI::Range(1, 256));
}

}  // namespace glitchmill

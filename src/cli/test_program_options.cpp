#include "cli/test_program_options.h"

#include <CLI/CLI.hpp>

namespace glitchmill {

void AddTestProgramOptions(CLI::App& command, TestProgramSetup& program) {
  command
      .add_option(
          "--program", program.Program,
          "The test program, started directly (no shell). Example: --program /usr/bin/player")
      ->required()
      ->type_name("PATH");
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
}

}  // namespace glitchmill

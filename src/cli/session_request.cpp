#include "cli/session_request.h"

#include <CLI/CLI.hpp>

#include "cli/seed_option.h"
#include "files/target_naming.h"

namespace glitchmill {

void AddTargetOptions(CLI::App& command, SessionRequest& request, const SessionOptionHelp& help) {
  CLI::Option* target = command.add_option("--target", request.TargetPath, help.Target);
  target->type_name("PATH");
  CLI::Option* overwrite = command.add_flag("--overwrite", request.Overwrite, help.Overwrite);
  target->excludes(overwrite);
  command.add_flag("--fixed-name", request.FixedTargetName, help.FixedName);
}

void AddSeedOption(CLI::App& command, SessionRequest& request, const SessionOptionHelp& help) {
  command.add_option("--seed", request.Seed, help.Seed)->type_name("N")->check(SeedDigits());
}

void AddCombosAndSource(CLI::App& command, std::string& combosPath, SessionRequest& request) {
  command.add_option("FILE", combosPath, "The combination file. Example: run.cmb")
      ->required()
      ->check(CLI::ExistingFile);
  command
      .add_option("--source", request.SourcePath, "The original file. Example: --source song.mp3")
      ->required()
      ->type_name("PATH");
}

void AddRowsOption(CLI::App& command, std::vector<std::size_t>& rows) {
  // Checked as text: converted first, "" would be row 0 and "-1" the largest number there is.
  const CLI::Validator rowNumber(
      [](std::string& text) -> std::string {
        const bool digits =
            !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && text.size() <= 19) return {};
        return "a row is a number counted from 0, not \"" + text + "\"";
      },
      "I,J,...");
  command
      .add_option("--rows", rows,
                  "Only these rows, counted from 0 (default: every row). Example: --rows 0,3,5")
      ->delimiter(',')
      ->type_name("I,J,...")
      ->check(rowNumber);
}

SessionState StartSession(const SessionRequest& request) {
  SessionState state;
  if (request.Seed) {
    state.Random.Seed(*request.Seed);
  } else {
    state.Random.ReseedFromClock();
  }
  state.SourcePath = request.SourcePath;
  state.FixedTargetName = request.FixedTargetName;
  if (request.TargetPath && !request.Overwrite) {
    state.TargetPath = *request.TargetPath;
  } else {
    const TargetNamingOptions naming{true, request.FixedTargetName, request.Overwrite};
    state.TargetPath = DeriveTargetPath(state.SourcePath, naming, true, state.Random);
  }
  return state;
}

}  // namespace glitchmill

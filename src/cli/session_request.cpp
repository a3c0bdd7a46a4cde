#include "cli/session_request.h"

#include <CLI/CLI.hpp>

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
  command.add_option("--seed", request.Seed, help.Seed)->type_name("N");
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

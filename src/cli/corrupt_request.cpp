#include "cli/corrupt_request.h"

#include <CLI/CLI.hpp>

#include "cli/corruption_options.h"

namespace glitchmill {

CLI::App& AddCorruptCommand(CLI::App& app, CorruptRequest& request) {
  CLI::App& command = *app.add_subcommand(
      "corrupt", "Corrupt a copy of SOURCE (or SOURCE itself with --overwrite).");
  command.footer(
      "Examples:\n"
      "  glitchmill-cli corrupt song.mp3 --count 100 --seed 7\n"
      "  glitchmill-cli corrupt song.mp3 --address all:00000200-000003FF --value inc:01\n"
      "  glitchmill-cli corrupt game.rom --search range:00-1F --value zero --log --combos run.cmb\n"
      "\n"
      "Prints the target's path. Messages go to standard error, and on a terminal the progress\n"
      "of a run longer than a second. Exit status: 0 for a completed run, 1 for a failed one, 2\n"
      "for a usage error, 130 when interrupted (Ctrl+C: what was written stays, the log and\n"
      "--combos get what was done so far).");

  command.add_option("SOURCE", request.Session.SourcePath, "The file to corrupt a copy of.")
      ->required()
      ->check(CLI::ExistingFile);
  AddCorruptionOptions(command, request.Corruption);
  const SessionOptionHelp help{
      .Target =
          "Write into PATH (a copy of SOURCE) instead of a name derived beside SOURCE. "
          "Example: --target /tmp/broken.mp3",
      .Overwrite = "Corrupt SOURCE itself instead of a copy. Example: --overwrite",
      .FixedName =
          "Name the copy \"corrupt\" + the source's extension instead of eight random "
          "hex digits. Example: --fixed-name",
      .Seed =
          "Seed the generator for a reproducible run; without it the clock seeds it. "
          "Example: --seed 42"};
  AddTargetOptions(command, request.Session, help);
  command.add_flag("--log", request.Corruption.Settings.MakeLog,
                   "Write the corruption log as the target's path + \".log\". Example: --log");
  command
      .add_option("--combos", request.CombosPath,
                  "Write the run's combinations to FILE in the combination file format, also "
                  "after a failed run. Example: --combos run.cmb")
      ->type_name("FILE");
  AddSeedOption(command, request.Session, help);
  return command;
}

}  // namespace glitchmill

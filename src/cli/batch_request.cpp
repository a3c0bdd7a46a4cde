#include "cli/batch_request.h"

#include <CLI/CLI.hpp>

#include "cli/session_request.h"

namespace glitchmill {
namespace {

void AddBatchCommand(CLI::App& app, BatchRequest& request, const char* name,
                     BatchDirection direction, const char* description) {
  CLI::App& command = *app.add_subcommand(name, description);
  command.callback([&request, direction] { request.Direction = direction; });
  command.footer(std::string("Example:\n  glitchmill-cli ") + name +
                 " run.cmb --source song.mp3 --target broken.mp3 --rows 0,3\n"
                 "\n"
                 "Row 0, when taken, starts from a fresh copy of SOURCE (unless --overwrite);\n"
                 "the other rows write into the target as it stands, silently (without row 0\n"
                 "the target must exist). Prints the target's path. Exit status: 0 when every\n"
                 "row was written, 1 when the combination file could not be read or a row could\n"
                 "not be written (the rows are named), 2 for a usage error.");
  AddCombosAndSource(command, request.CombosPath, request.Session);
  const SessionOptionHelp help{
      .Target =
          "The file written (a copy of SOURCE); by default a name derived beside SOURCE. "
          "Example: --target broken.mp3",
      .Overwrite = "Write into SOURCE itself. Example: --overwrite",
      .FixedName =
          "Derive \"corrupt\" + the source's extension as the target's name. Example: "
          "--fixed-name",
      .Seed =
          "Seed the generator (the derived name); without it the clock seeds it. Example: "
          "--seed 42"};
  AddTargetOptions(command, request.Session, help);
  AddRowsOption(command, request.Rows);
  command.add_flag("--notify-mismatch", request.NotifyMismatch,
                   "Warn when a byte found differs from the one the row expects. Example: "
                   "--notify-mismatch");
  AddSeedOption(command, request.Session, help);
}

}  // namespace

void AddBatchCommands(CLI::App& app, BatchRequest& request) {
  AddBatchCommand(app, request, "apply", BatchDirection::Apply,
                  "Write each combination's new value into the target, as \"Apply\" does.");
  AddBatchCommand(app, request, "revert", BatchDirection::Revert,
                  "Write each combination's old value into the target, as \"Revert\" does.");
}

}  // namespace glitchmill

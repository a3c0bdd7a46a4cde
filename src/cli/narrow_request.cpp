#include "cli/narrow_request.h"

#include <CLI/CLI.hpp>

#include "cli/session_request.h"
#include "cli/test_program_options.h"
#include "narrowing/outcome_rule.h"

namespace glitchmill {

CLI::App& AddNarrowCommand(CLI::App& app, NarrowRequest& request) {
  CLI::App& command = *app.add_subcommand(
      "narrow",
      "Find the combinations that matter: the rows that still make the test program do "
      "what all the rows make it do.");
  command.footer(
      "Example:\n"
      "  glitchmill-cli narrow run.cmb --source song.mp3 --program /usr/bin/player \\\n"
      "      --before \"--play \" --quote --when crash\n"
      "\n"
      "Each test run writes the rows it tries into a fresh copy of SOURCE in a private scratch\n"
      "folder and starts PROGRAM with: the text before, the copy's path, the text after (nothing\n"
      "is put between them, as \"Execute\" does); a relative PROGRAM is found from here, a bare\n"
      "name through PATH. SOURCE is never written, except the found rows with --overwrite.\n"
      "Prints the found rows' indices (as --rows takes them); a summary goes to standard error.\n"
      "Exit status: 0 when the search ended, 1 when all the rows do not give the outcome, no\n"
      "rows also give it, or a run could not be made; 2 for a usage error; 130 when\n"
      "interrupted (Ctrl+C, SIGTERM, a closed terminal), after printing the rows found so far.");
  AddCombosAndSource(command, request.CombosPath, request.Session);
  AddTestProgramOptions(command, request.Program);
  command
      .add_option("--when", request.When,
                  "What counts: the outcome all the rows give (same), crash, hang, nonzero, "
                  "exit:N or output:TEXT (default same). Example: --when exit:3")
      ->type_name("OUTCOME")
      ->check(
          [](const std::string& text) -> std::string {
            return OutcomeRule::Parse(text) ? ""
                                            : "not one of same, crash, hang, nonzero, "
                                              "exit:N, output:TEXT: " +
                                                  text;
          },
          "OUTCOME");
  AddRunLimitOptions(command, request.TimeoutSeconds, request.Jobs);
  command.add_flag("--each", request.EachRow,
                   "Find every row that gives the outcome by itself, instead of the smallest "
                   "set; rows ruled out in groups are checked alone (32 of them, drawn with "
                   "--seed, when there are more). Example: --each");
  command
      .add_option("--max-runs", request.MaxRuns,
                  "Stop after this many test runs (default: four per row). Example: --max-runs 500")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  AddRowsOption(command, request.Rows);
  command
      .add_option("--out", request.OutPath,
                  "Also write the found rows as a combination file. Example: --out found.cmb")
      ->type_name("FOUND.cmb");
  const SessionOptionHelp help{
      .Target =
          "The file that receives SOURCE with the found rows; by default a name derived "
          "beside SOURCE. The test copies get its name. Example: --target broken.mp3",
      .Overwrite = "Write the found rows into SOURCE itself. Example: --overwrite",
      .FixedName =
          "Derive \"corrupt\" + the source's extension as the target's name. Example: "
          "--fixed-name",
      .Seed =
          "Seed the generator (the derived name); without it the clock seeds it. Example: "
          "--seed 42"};
  AddTargetOptions(command, request.Session, help);
  AddSeedOption(command, request.Session, help);
  return command;
}

}  // namespace glitchmill

#include "cli/patch_request.h"

#include <CLI/CLI.hpp>

#include "cli/session_request.h"

namespace glitchmill {

std::pair<CLI::App*, CLI::App*> AddPatchCommands(CLI::App& app, PatchRequest& exportRequest,
                                                 PatchRequest& importRequest) {
  CLI::App& exporting =
      *app.add_subcommand("export", "Write the combinations as an IPS or BPS patch of the source.");
  exporting.footer(
      "Example:\n  glitchmill-cli export run.cmb --source game.rom --format bps --out broken.bps\n"
      "\n"
      "The rows are taken as \"Apply All\" writes them: in order, a later row at an address\n"
      "winning. IPS reaches the first 16 MiB only; BPS reaches any size and carries CRC32s that\n"
      "tell a wrong source at once. Prints the patch's path; a warning on stderr when rows expect\n"
      "other bytes than the source holds. Exit status: 0 when the patch was written, 1 when it\n"
      "could not be, 2 for a usage error.");
  exporting
      .add_option("COMBOS", exportRequest.CombosPath, "The combination file. Example: run.cmb")
      ->required()
      ->check(CLI::ExistingFile);
  exporting
      .add_option("--source", exportRequest.SourcePath,
                  "The file the patch applies to. Example: --source game.rom")
      ->required()
      ->check(CLI::ExistingFile);
  exporting
      .add_option("--format", exportRequest.Format,
                  "ips or bps; may be left out when --out ends in .ips or .bps. Example: --format "
                  "bps")
      ->check(CLI::IsMember({"ips", "bps"}, CLI::ignore_case));
  exporting
      .add_option("--out", exportRequest.PatchPath, "The patch written. Example: --out broken.bps")
      ->required();
  AddRowsOption(exporting, exportRequest.Rows);

  CLI::App& importing =
      *app.add_subcommand("import", "Read an IPS or BPS patch of the source as combinations.");
  importing.footer(
      "Example:\n  glitchmill-cli import broken.ips --source game.rom --out run.cmb\n"
      "\n"
      "One combination per byte the patch changes, its old value from the source, in address\n"
      "order. What cannot be a combination (bytes past the source's end or from 80000000 up, a\n"
      "shorter file) is said on stderr and left out. Prints how many rows were written. Exit\n"
      "status: 0 when the file was written, 1 when the patch could not be read or is for another\n"
      "source, 2 for a usage error.");
  importing.add_option("PATCH", importRequest.PatchPath, "The patch. Example: broken.ips")
      ->required()
      ->check(CLI::ExistingFile);
  importing
      .add_option("--source", importRequest.SourcePath,
                  "The file the patch applies to. Example: --source game.rom")
      ->required()
      ->check(CLI::ExistingFile);
  importing
      .add_option("--out", importRequest.CombosPath,
                  "The combination file written. Example: --out run.cmb")
      ->required();
  return {&exporting, &importing};
}

}  // namespace glitchmill

#include "cli/variants_command.h"

#include <CLI/CLI.hpp>

#include "cli/corrupt_command.h"
#include "cli/corruption_options.h"
#include "cli/seed_option.h"
#include "common/failure.h"
#include "platform/file_operations.h"
#include "platform/path_parts.h"
#include "platform/scratch_folder.h"
#include "variants/variant_batch.h"

namespace glitchmill {

CLI::App& AddVariantsCommand(CLI::App& app, VariantsCommandRequest& request) {
  CLI::App& command = *app.add_subcommand(
      "variants", "Write corrupted copies of SOURCE, each with a seed of its own, to look at.");
  command.footer(
      "Examples:\n"
      "  glitchmill-cli variants photo.jpg --runs 24 --count 100 --out variants\n"
      "  glitchmill-cli variants photo.jpg --runs 8 --seed 42 --address range:00000400-0000FFFF "
      "--out v\n"
      "\n"
      "Writes variant-NNNN.EXT (EXT: SOURCE's extension) and its rows as variant-NNNN.cmb into\n"
      "DIR, for NNNN from 0001, and prints each name. Variant K is exactly\n"
      "  glitchmill-cli corrupt SOURCE --seed S_K --target COPY (the same options)\n"
      "with S_K drawn from --seed as a hunt draws run K - 1's (the README gives the formula).\n"
      "SOURCE is never written, and no file in DIR is replaced.\n"
      "\n"
      "Exit status: 0 when every variant was made, 1 when one could not be (those made stay),\n"
      "2 for a usage error, 130 when interrupted (those made stay).");
  command.add_option("SOURCE", request.SourcePath, "The file to corrupt copies of.")
      ->required()
      ->check(CLI::ExistingFile);
  AddCorruptionOptions(command, request.Corruption);
  command.add_option("--runs", request.Runs, "How many variants to make. Example: --runs 24")
      ->type_name("N")
      ->required()
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{9999999}));
  command
      .add_option("--seed", request.Seed,
                  "The batch's seed; without it the clock gives one (printed). Example: --seed 42")
      ->type_name("N")
      ->check(SeedDigits());
  command.add_option("--out", request.OutFolder, "The folder the variants are written to.")
      ->type_name("DIR")
      ->required();
  return command;
}

int RunVariantsCommand(const VariantsCommandRequest& request, std::ostream& out,
                       std::ostream& messages, const CancelFlag* cancel) {
  VariantRecipe recipe;
  recipe.SourcePath = request.SourcePath;
  recipe.Corruption = request.Corruption;
  recipe.BatchSeed = request.Seed ? *request.Seed : SeedFromClock();
  const std::string& folder = request.OutFolder;
  const bool madeFolder = !FolderExists(folder);
  if (madeFolder && !MakeFolder(folder)) {
    messages << "variants: cannot create the folder " << folder << ".\n";
    return kExitFailed;
  }
  if (const std::string problem = VariantBatchProblem(recipe, folder, request.Runs);
      !problem.empty()) {
    if (madeFolder) RemoveFolderTree(folder);
    messages << "variants: " << problem << '\n';
    return kExitFailed;
  }
  // Made variants are never replaced: a folder that holds one of the names is refused whole.
  try {
    const std::string taken =
        FirstVariantNameTaken(folder, 1, request.Runs, ExtensionPart(request.SourcePath));
    if (!taken.empty()) {
      messages << "variants: " << folder << " already holds " << taken
               << "; give another folder.\n";
      return kExitFailed;
    }
  } catch (const Failure& failure) {
    messages << "variants: " << failure.Message() << '\n';
    return kExitFailed;
  }
  const VariantBatchReport report = MakeVariants(
      recipe, 1, request.Runs, folder,
      [&](const Variant& variant) { out << NamePart(variant.CopyPath) << std::endl; }, cancel);
  messages << report.Made.size() << " of " << request.Runs << " variants in " << folder << ", seed "
           << recipe.BatchSeed << ".\n";
  if (!report.Failure.empty()) {
    messages << report.Failure << '\n';
    return kExitFailed;
  }
  if (report.Cancelled) {
    messages << "Interrupted.\n";
    return kExitInterrupted;
  }
  return kExitCompleted;
}

}  // namespace glitchmill

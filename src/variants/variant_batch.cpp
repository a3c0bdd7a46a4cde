#include "variants/variant_batch.h"

#include <cstdio>

#include "combos/combination_file.h"
#include "common/failure.h"
#include "engine/row_keeping_outward_operations.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/path_parts.h"

namespace glitchmill {

std::string VariantName(std::uint64_t number, std::string_view extension) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(number));
  return "variant-" + std::string(digits) + std::string(extension);
}

std::string VariantRowsName(std::uint64_t number) { return VariantName(number, ".cmb"); }

Variant MakeVariant(const VariantRecipe& recipe, std::uint64_t number, const std::string& folder) {
  Variant variant;
  variant.Number = number;
  variant.Seed = VariantSeed(recipe.BatchSeed, number);
  variant.CopyPath = folder + "/" + VariantName(number, ExtensionPart(recipe.SourcePath));
  variant.RowsPath = folder + "/" + VariantRowsName(number);

  FileReplacement copy(variant.CopyPath);
  RowKeepingOutwardOperations rows;
  if (CorruptSeededCopy(recipe.Corruption, recipe.SourcePath, copy.TemporaryPath(), variant.Seed,
                        rows) != RunOutcome::Completed) {
    throw Failure(kGeneralFailureKind,
                  "Variant " + std::to_string(number) + " could not be made: " +
                      (rows.Messages().empty() ? "the run failed." : rows.Messages().back()));
  }
  WriteCombinationFile(variant.RowsPath, rows.Rows());
  try {
    copy.Commit();
  } catch (...) {
    RemoveFile(variant.RowsPath);
    throw;
  }
  return variant;
}

VariantBatchReport MakeVariants(const VariantRecipe& recipe, std::uint64_t first,
                                std::uint64_t count, const std::string& folder,
                                const std::function<void(const Variant&)>& made,
                                const CancelFlag* cancel) {
  VariantBatchReport report;
  for (std::uint64_t number = first; number < first + count; ++number) {
    if (cancel != nullptr && cancel->Raised()) {
      report.Cancelled = true;
      break;
    }
    try {
      report.Made.push_back(MakeVariant(recipe, number, folder));
    } catch (...) {
      report.Failure = CurrentExceptionAsFailure().Message();
      break;
    }
    if (made) made(report.Made.back());
  }
  return report;
}

}  // namespace glitchmill

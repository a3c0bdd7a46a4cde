#include "variants/variant_batch.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "combos/combination_file.h"
#include "common/ascii_case.h"
#include "common/failure.h"
#include "engine/row_keeping_outward_operations.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/path_parts.h"
#include "platform/path_text.h"
#include "platform/scratch_folder.h"

namespace glitchmill {

std::string VariantName(std::uint64_t number, std::string_view extension) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(number));
  return "variant-" + std::string(digits) + std::string(extension);
}

std::string VariantRowsName(std::uint64_t number) { return VariantName(number, ".cmb"); }

namespace {

// The number of the variant `name` (in lower case) would be, with its picture's `extension` (in
// lower case) or its rows'; 0 when no variant has that name.
std::uint64_t VariantNumberOf(const std::string& name, const std::string& extension) {
  constexpr std::string_view kPrefix = "variant-";
  if (!name.starts_with(kPrefix)) return 0;
  // At most 19 digits: every such number fits in 64 bits, and no variant's number has more.
  std::size_t end = kPrefix.size();
  while (end < name.size() && end - kPrefix.size() < 19 &&
         std::isdigit(static_cast<unsigned char>(name[end])))
    ++end;
  const std::string digits = name.substr(kPrefix.size(), end - kPrefix.size());
  const std::string rest = name.substr(end);
  if (digits.empty() || (rest != extension && rest != ".cmb")) return 0;
  const std::uint64_t number = std::stoull(digits);
  // "variant-007.png" or "variant-00012345.png" is no variant's name.
  return VariantName(number, rest) == name ? number : 0;
}

}  // namespace

namespace {

// "300 bytes", "512 KiB", "12.3 MiB", "1.5 GiB".
std::string SizeText(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < (1u << 20)) {
    std::snprintf(text, sizeof text, "%.0f KiB", static_cast<double>(bytes) / 1024);
  } else if (bytes < (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1 << 30));
  }
  return text;
}

}  // namespace

std::string VariantBatchProblem(const VariantRecipe& recipe, const std::string& folder,
                                std::uint64_t count) {
  const std::optional<FileStamp> source = StampOf(recipe.SourcePath);
  if (source && source->Size == 0)
    return "The source \"" + recipe.SourcePath + "\" is empty: there is nothing to corrupt.";
  const std::optional<std::uint64_t> free = FreeSpaceAt(folder);
  if (!source || !free || count == 0) return {};
  // A copy of the source each, and its rows beside it (a few bytes a row).
  const auto each = static_cast<std::uint64_t>(source->Size) + 4096;
  if (*free / each >= count) return {};
  const std::uint64_t room = *free / each;
  return "The folder \"" + folder + "\" has room for " + std::to_string(room) + " of the " +
         std::to_string(count) + " variants: " + SizeText(*free) + " free, and each needs " +
         SizeText(each) + " (a copy of the source and its rows). Make fewer, or free some room.";
}

std::string FirstVariantNameTaken(const std::string& folder, std::uint64_t first,
                                  std::uint64_t count, std::string_view extension) {
  const std::string lowerExtension = AsciiLowercase(extension);
  std::error_code error;
  std::filesystem::directory_iterator entries(PathFromUtf8(folder), error);
  // The lowest number's name is said, its picture before its rows.
  std::string taken;
  std::pair<std::uint64_t, bool> takenOrder;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = Utf8FromPath(entries->path().filename());
    const std::string lowerName = AsciiLowercase(name);
    const std::uint64_t number = VariantNumberOf(lowerName, lowerExtension);
    if (number < first || number - first >= count) continue;
    const std::pair<std::uint64_t, bool> order{number, lowerName.ends_with(".cmb")};
    if (taken.empty() || order < takenOrder) {
      taken = name;
      takenOrder = order;
    }
  }
  if (error)
    throw Failure(kInOutErrorKind, "Cannot read the folder " + folder + ": " + error.message());
  return taken;
}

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

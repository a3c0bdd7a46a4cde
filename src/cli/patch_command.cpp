#include "cli/patch_command.h"

#include "cli/chosen_rows.h"
#include "cli/corrupt_command.h"
#include "cli/shared_files.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "patches/patch_exchange.h"

namespace glitchmill {

namespace {

// The format --format names, or the one --out's extension names; they must agree where both
// say one. None after printing the usage error.
std::optional<PatchFormat> ExportFormat(const PatchRequest& request, std::ostream& messages) {
  const std::optional<PatchFormat> named = PatchFormatNamed(request.Format);
  const std::optional<PatchFormat> ofPath = PatchFormatOfPath(request.PatchPath);
  if (named && ofPath && *named != *ofPath) {
    messages << "--format " << request.Format << " disagrees with --out \"" << request.PatchPath
             << "\": a patch is written in the format its name says.\n";
    return std::nullopt;
  }
  if (!named && !ofPath) {
    messages << "--format is needed: --out \"" << request.PatchPath
             << "\" ends in neither .ips nor .bps.\n";
    return std::nullopt;
  }
  return named ? named : ofPath;
}

}  // namespace

int RunExportCommand(const PatchRequest& request, std::ostream& out, std::ostream& messages) {
  const std::optional<PatchFormat> format = ExportFormat(request, messages);
  if (!format) return kExitUsage;
  if (!NoSharedFiles(
          {{"the source", request.SourcePath}, {"the combination file", request.CombosPath}},
          {CommandFile{"the patch", request.PatchPath}}, messages)) {
    return kExitUsage;
  }
  CombinationList list;
  if (!LoadCombinationList(request.CombosPath, list, messages)) return kExitFailed;
  const auto rows = ChosenRows(request.Rows, list.RowCount(), messages);
  if (!rows) return kExitUsage;
  try {
    FilePatchSource source(request.SourcePath);
    const RowsAsBytes bytes = BytesOfRows(list, *rows, source);
    const auto patch = EncodePatch(*format, bytes.Bytes, source);
    WritePatchFile(request.PatchPath, patch);
    if (const std::string warning = MismatchWarning(bytes); !warning.empty()) {
      messages << warning << '\n';
    }
  } catch (...) {
    messages << ErrorReport(CurrentExceptionAsFailure()) << '\n';
    return kExitFailed;
  }
  out << request.PatchPath << '\n';
  return kExitCompleted;
}

int RunImportCommand(const PatchRequest& request, std::ostream& out, std::ostream& messages) {
  if (!NoSharedFiles({{"the source", request.SourcePath}, {"the patch", request.PatchPath}},
                     {CommandFile{"the combination file", request.CombosPath}}, messages)) {
    return kExitUsage;
  }
  try {
    FilePatchSource source(request.SourcePath);
    const ImportedPatch imported = ImportPatch(ReadPatchFile(request.PatchPath), source);
    WriteCombinationFile(request.CombosPath, imported.Rows);
    for (const std::string& sentence : imported.LeftOut) messages << sentence << '\n';
    out << imported.Rows.size() << '\n';
  } catch (...) {
    messages << ErrorReport(CurrentExceptionAsFailure()) << '\n';
    return kExitFailed;
  }
  return kExitCompleted;
}

}  // namespace glitchmill

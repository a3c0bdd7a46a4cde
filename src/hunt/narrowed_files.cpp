#include "hunt/narrowed_files.h"

#include <filesystem>
#include <map>
#include <set>

#include "common/ascii_case.h"
#include "common/failure.h"
#include "platform/file_operations.h"
#include "platform/path_parts.h"
#include "platform/path_text.h"

namespace glitchmill {
namespace {

// Where a bucket's files are and where they go.
struct Placing {
  std::string FromFolder;
  std::string FromRows;  // the name they have there
  std::string Rows;      // the name they get
};

std::string Staged(const std::string& path) { return path + ".placing"; }

void Rename(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(PathFromUtf8(from), PathFromUtf8(to), error);
  if (error)
    throw Failure(kInOutErrorKind, "Cannot rename \"" + from + "\" to \"" + to + "\": " +
                                       error.message());
}

}  // namespace

std::string NarrowedCopyName(const std::string& rowsName, const std::string& sourcePath) {
  std::string extension = ExtensionPart(sourcePath);
  if (extension.empty() || AsciiLowercase(extension) == ".cmb") extension = ".bin";
  const std::string stem = rowsName.substr(0, rowsName.rfind('.'));
  return stem + extension;
}

void PlaceNarrowedFiles(std::vector<Finding>& findings, const std::string& folder,
                        const std::function<std::string(const Finding&)>& heldIn,
                        const std::string& sourcePath) {
  std::map<std::uint64_t, Placing> placings;  // bucket -> its files
  std::set<std::string> named;                // names the findings gave in `folder`
  for (const Finding& finding : findings) {
    if (!finding.Narrowed || !finding.Bucket) continue;
    if (heldIn(finding) == folder) named.insert(*finding.Narrowed);
    if (placings.contains(*finding.Bucket)) continue;
    const std::string from = heldIn(finding);
    if (!FileExists(from + "/" + *finding.Narrowed)) continue;
    placings[*finding.Bucket] = {from, *finding.Narrowed, NarrowedRowsName(*finding.Bucket)};
  }
  // Copied aside first, each from where it is now.
  std::vector<std::string> staged;
  for (const auto& [bucket, placing] : placings) {
    if (placing.FromFolder == folder && placing.FromRows == placing.Rows) continue;
    for (const auto& [from, to] :
         {std::pair{placing.FromRows, placing.Rows},
          std::pair{NarrowedCopyName(placing.FromRows, sourcePath),
                    NarrowedCopyName(placing.Rows, sourcePath)}}) {
      const std::string source = placing.FromFolder + "/" + from;
      if (!FileExists(source)) continue;
      CopyFileReplacing(source, Staged(folder + "/" + to));
      staged.push_back(folder + "/" + to);
    }
  }
  std::set<std::string> kept;
  for (const auto& [bucket, placing] : placings) {
    kept.insert(placing.Rows);
    kept.insert(NarrowedCopyName(placing.Rows, sourcePath));
  }
  // Files of numbers gone: the campaign's own, named by its findings.
  for (const std::string& name : named) {
    for (const std::string& file : {name, NarrowedCopyName(name, sourcePath)})
      if (!kept.contains(file)) RemoveFile(folder + "/" + file);
  }
  for (const std::string& path : staged) Rename(Staged(path), path);
  for (Finding& finding : findings) {
    if (!finding.Bucket || !placings.contains(*finding.Bucket)) {
      finding.Narrowed.reset();
    } else {
      finding.Narrowed = placings[*finding.Bucket].Rows;
    }
  }
}

}  // namespace glitchmill

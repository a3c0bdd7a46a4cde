#include "variants/variant_keeping.h"

#include <cstdio>

#include "common/failure.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/path_parts.h"

namespace glitchmill {
namespace {

// Names drawn before giving up: with 2^32 names, only a folder that refuses every new file gets
// this far.
constexpr int kNameDraws = 64;

// Copies `from` to `to` where no file of that name exists; false when one does.
bool CopyAsNewFile(const std::string& from, const std::string& to) {
  if (FileExists(to)) return false;
  FileReplacement file(to);
  CopyFileReplacing(from, file.TemporaryPath());
  return file.CommitWithoutReplacing();
}

}  // namespace

KeptVariant KeepVariant(const Variant& variant, const std::string& folder, std::mt19937_64& draw) {
  const std::string extension = ExtensionPart(variant.CopyPath);
  for (int attempt = 0; attempt < kNameDraws; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(draw() & 0xFFFFFFFFu));
    KeptVariant kept{folder + "/" + name + extension, folder + "/" + name + ".cmb"};
    if (FileExists(kept.RowsPath) || !CopyAsNewFile(variant.CopyPath, kept.CopyPath)) continue;
    try {
      if (CopyAsNewFile(variant.RowsPath, kept.RowsPath)) return kept;
    } catch (...) {
      RemoveFile(kept.CopyPath);
      throw;
    }
    RemoveFile(kept.CopyPath);
  }
  throw Failure(kInOutErrorKind, "Cannot keep " + NamePart(variant.CopyPath) + " in " + folder +
                                     ": no free name was found.");
}

}  // namespace glitchmill

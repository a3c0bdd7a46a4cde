#include "files/target_naming.h"

#include "hex/hex_text.h"
#include "platform/path_parts.h"

namespace glitchmill {

std::string FolderIf(bool flag, std::string_view path) {
  return flag ? FolderPart(path) : std::string();
}

std::string DeriveTargetPath(std::string_view sourcePath, const TargetNamingOptions& options,
                             bool overwriteStep, RandomGenerator& random) {
  const std::string folder = FolderIf(options.FullPath, sourcePath);
  if (overwriteStep && options.OverwriteSource) return folder + NamePart(sourcePath);
  if (options.FixedTargetName) return folder + "corrupt" + ExtensionPart(sourcePath);
  const std::int64_t name = random.Below(0xFFFFFFFFu);
  return folder + FormatHex(name, 8) + ExtensionPart(sourcePath);
}

}  // namespace glitchmill

#pragma once

#include <string>
#include <string_view>

#include "common/random_generator.h"

namespace glitchmill {

// The options that decide the target's name, as the front end holds them.
struct TargetNamingOptions {
  // The target lies in the source's folder; otherwise it is a bare name, resolved against the
  // current folder wherever it is used.
  bool FullPath = true;
  // "corrupt" + the source's extension instead of eight random hexadecimal digits.
  bool FixedTargetName = false;
  // The target is the source itself (only where the caller applies the overwrite step).
  bool OverwriteSource = false;
};

// The folder part of `path` when `flag` is set, else empty text.
std::string FolderIf(bool flag, std::string_view path);

// The target path for `sourcePath`: the source's own name when the overwrite step applies and
// OverwriteSource is set; else "corrupt" + extension with FixedTargetName; else eight random
// upper-case hexadecimal digits (never FFFFFFFF) + extension, drawn from `random`. The folder
// follows FullPath. The source's text is used as it is, without any test of the file system.
std::string DeriveTargetPath(std::string_view sourcePath, const TargetNamingOptions& options,
                             bool overwriteStep, RandomGenerator& random);

}  // namespace glitchmill

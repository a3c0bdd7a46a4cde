#pragma once

#include <random>
#include <string>

#include "variants/variant_batch.h"

namespace glitchmill {

// Where a kept variant went.
struct KeptVariant {
  std::string CopyPath;
  std::string RowsPath;
};

// Copies `variant` into `folder` (beside the source, or a folder the user chose) under a fresh
// name, eight hexadecimal digits drawn from `draw` and the copy's extension, and its rows beside
// it as that name with ".cmb". A file is never replaced: a name either file would take is drawn
// again, and each file is put in place only where no file of its name exists at that moment.
// Throws a Failure when it cannot be written; nothing of this keep is left then.
KeptVariant KeepVariant(const Variant& variant, const std::string& folder, std::mt19937_64& draw);

}  // namespace glitchmill

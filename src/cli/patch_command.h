#pragma once

#include <ostream>

#include "cli/patch_request.h"

namespace glitchmill {

// Carries out `export` and `import`; each returns its exit status (kExit...).
int RunExportCommand(const PatchRequest& request, std::ostream& out, std::ostream& messages);
int RunImportCommand(const PatchRequest& request, std::ostream& out, std::ostream& messages);

}  // namespace glitchmill

#include "platform/path_parts.h"

namespace glitchmill {

std::string_view PathSeparators() { return "\\/:"; }

}  // namespace glitchmill

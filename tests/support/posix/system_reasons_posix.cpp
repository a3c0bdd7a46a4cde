#include <cerrno>
#include <cstring>

#include "support/system_reasons.h"

namespace glitchmill::testing {

std::string MissingFileReason() { return std::strerror(ENOENT); }
std::string MissingFolderReason() { return std::strerror(ENOENT); }
std::string FolderAsFileReason() { return std::strerror(EISDIR); }
std::string PermissionDeniedReason() { return std::strerror(EACCES); }

}  // namespace glitchmill::testing

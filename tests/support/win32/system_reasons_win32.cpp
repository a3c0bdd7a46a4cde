#include "platform/win32/windows_text.h"
#include "support/system_reasons.h"

namespace glitchmill::testing {

std::string MissingFileReason() { return win32::ErrorText(ERROR_FILE_NOT_FOUND); }
std::string MissingFolderReason() { return win32::ErrorText(ERROR_PATH_NOT_FOUND); }
std::string FolderAsFileReason() { return win32::ErrorText(ERROR_ACCESS_DENIED); }
std::string PermissionDeniedReason() { return win32::ErrorText(ERROR_ACCESS_DENIED); }

}  // namespace glitchmill::testing

#pragma once

#include <string>

namespace glitchmill::testing {

// The system's own words for the failures the tests provoke, as the file layer passes them on:
// strerror's on POSIX, FormatMessage's on Windows (whose codes and texts differ, and differ again
// between Windows and Wine).
std::string MissingFileReason();
std::string MissingFolderReason();  // a file named inside a folder that does not exist
std::string FolderAsFileReason();   // a folder opened as if it were a file
std::string PermissionDeniedReason();

}  // namespace glitchmill::testing

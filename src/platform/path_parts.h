#pragma once

#include <string>
#include <string_view>

namespace glitchmill {

// Splits a path as the naming rules need it. The separators are the system's: "/" on POSIX;
// "\", "/" and the drive colon on Windows.
//   folder part: everything up to and including the last separator; empty without one
//   name part: everything after the last separator
//   extension: from the last full stop of the name part to its end, the full stop included;
//              empty when the name part has none
std::string FolderPart(std::string_view path);
std::string NamePart(std::string_view path);
std::string ExtensionPart(std::string_view path);

// The separator characters of this system.
std::string_view PathSeparators();

}  // namespace glitchmill

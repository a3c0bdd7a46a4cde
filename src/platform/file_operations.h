#pragma once

#include <string>

namespace glitchmill {

// Copies `from` onto `to`, replacing a file of that name. A failure (source gone, destination
// locked or read-only, disk full, both names meaning the same file) throws a copy failure and
// never leaves a half-written destination behind; a file is never changed by a copy onto itself.
void CopyFileReplacing(const std::string& from, const std::string& to);

// Deletes a file; false when it could not be deleted. Folders are never deleted.
bool RemoveFile(const std::string& path);

// True for an existing file, false for a folder or nothing.
bool FileExists(const std::string& path);

}  // namespace glitchmill

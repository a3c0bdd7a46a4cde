#pragma once

#include <string>

namespace glitchmill {

// The path of the file `path` leads to: symbolic links at its end followed (a dangling one to
// the name it points at), so that a file written "through" a link replaces what the link points
// to and keeps the link. Anything else comes back as it was given.
std::string LinkedFilePath(const std::string& path);

// Whether two paths name one file. Where a file exists its identity decides (device and inode on
// POSIX, volume and file index on Windows), so hard links, "./" and symbolic links are caught;
// where it does not, the identity of its folder plus its name does (the name case-folded on
// Windows), so that two outputs not yet written are told apart too.
bool SameFile(const std::string& first, const std::string& second);

// Why `path`, where something exists, cannot be a file of bytes (a folder, a FIFO, a device, a
// socket), in the words the system uses for a folder opened as a file; empty for a regular file
// or nothing at all. Asked before anything opens the path
// for data, since opening a FIFO waits for a writer that may never come.
std::string NotARegularFile(const std::string& path);

}  // namespace glitchmill

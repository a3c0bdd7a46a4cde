#pragma once

#include <cstdint>
#include <string>

namespace glitchmill::testing {

// Sets the size of an existing file; what it grows by is a hole where the file system has them,
// so a file of gigabytes costs no disk. False when the system refused, as Windows does while
// another handle denies others writing.
bool ResizeFile(const std::string& path, std::uint64_t size);

}  // namespace glitchmill::testing

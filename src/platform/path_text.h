#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glitchmill {

// Paths are UTF-8 text everywhere above the platform layer and become std::filesystem::path
// only here, so that the same text names the same file on Windows (UTF-16) and POSIX (bytes).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace glitchmill

#pragma once

#include <string>
#include <string_view>

namespace glitchmill {

// UTF-8 text in the system's single-byte code page: the ANSI code page on Windows, Windows-1252
// elsewhere. A character the code page cannot hold becomes "?".
std::string EncodeInSystemCodePage(std::string_view utf8);

}  // namespace glitchmill

#pragma once

#include <string_view>

#include "common/failure.h"

namespace glitchmill {

// File failures (kind "EInOutError"). Each names the file and, where the operating system gave
// one, its reason, so the user can tell which file went wrong and why.
Failure CannotOpenFile(std::string_view path, std::string_view reason);
Failure CannotCreateFile(std::string_view path, std::string_view reason);
Failure CannotReadFile(std::string_view path, std::string_view reason);
Failure CannotWriteFile(std::string_view path, std::string_view reason);
Failure CannotCopyFile(std::string_view from, std::string_view to, std::string_view reason);
Failure ReadBeyondEndOfFile(std::string_view path);
Failure SeekToNegativePosition(std::string_view path);
Failure FileNotOpen();

}  // namespace glitchmill

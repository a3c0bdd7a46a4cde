#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace glitchmill::win32 {

// UTF-8 text as the wide text the W functions take, and back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The system's message for an error code, without its trailing full stop and line break.
std::string ErrorText(DWORD error);

// UTF-8 text in the single-byte code page `codePage`, a character it cannot hold as "?". The
// UTF-8 code page (65001), which has no single-byte form, gives Windows-1252 instead.
std::string SingleByte(std::string_view utf8, UINT codePage);

}  // namespace glitchmill::win32

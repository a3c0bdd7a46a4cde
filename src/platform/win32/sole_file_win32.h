#pragma once

#include <windows.h>

#include <string>

namespace glitchmill::win32 {

// Whether `path` (of `attributes`) is a plain file with no other name and not read-only: what
// a copy may be written over in place without writing through to another file.
bool IsPlainSoleFile(const std::wstring& path, DWORD attributes);

// Deletes the file `path` (of `attributes`), read-only or not.
bool DeleteFileEvenReadOnly(const std::wstring& path, DWORD attributes);

}  // namespace glitchmill::win32

#include "platform/win32/sole_file_win32.h"

namespace glitchmill::win32 {

bool IsPlainSoleFile(const std::wstring& path, DWORD attributes) {
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY |
                     FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return false;
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool sole =
      GetFileInformationByHandle(file, &information) && information.nNumberOfLinks == 1;
  CloseHandle(file);
  return sole;
}

bool DeleteFileEvenReadOnly(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  return DeleteFileW(path.c_str()) != 0;
}

}  // namespace glitchmill::win32

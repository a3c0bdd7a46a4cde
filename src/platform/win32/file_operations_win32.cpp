#include "platform/file_operations.h"
#include "platform/io_failure.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

// Volume and index of an existing file, to tell whether two names lead to one file.
bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

void CopyFileReplacing(const std::string& from, const std::string& to) {
  const std::wstring source = win32::Wide(from);
  const std::wstring destination = win32::Wide(to);
  BY_HANDLE_FILE_INFORMATION sourceInfo{};
  BY_HANDLE_FILE_INFORMATION destinationInfo{};
  if (Identity(source, sourceInfo) && Identity(destination, destinationInfo) &&
      sourceInfo.dwVolumeSerialNumber == destinationInfo.dwVolumeSerialNumber &&
      sourceInfo.nFileIndexHigh == destinationInfo.nFileIndexHigh &&
      sourceInfo.nFileIndexLow == destinationInfo.nFileIndexLow) {
    throw CannotCopyFile(from, to, "The source and the destination are the same file");
  }
  // CopyFileW replaces the destination and removes a partial copy when it fails.
  if (!CopyFileW(source.c_str(), destination.c_str(), FALSE)) {
    throw CannotCopyFile(from, to, win32::ErrorText(GetLastError()));
  }
  // CopyFileW copies the read-only attribute too; a copy is made to be changed, so it is
  // writable whatever its source (as on POSIX, where a new file takes the default mode).
  const DWORD attributes = GetFileAttributesW(destination.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(destination.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
}

bool RemoveFile(const std::string& path) {
  if (!FileExists(path)) return false;
  return DeleteFileW(win32::Wide(path).c_str()) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace glitchmill

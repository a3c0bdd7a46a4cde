#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file_operations.h"
#include "platform/io_failure.h"
#include "platform/native_io.h"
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

// CopyFileW's copy is fast and keeps the file's attributes; the rewrite is a second pass over
// the copy's span.
void CopyFileRewriting(const std::string& from, const std::string& to, std::int64_t first,
                       std::int64_t count, const ByteRewrite& rewrite) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  CopyFileReplacing(from, to);
  native::FileHandle file = native::kNoFile;
  try {
    file = native::OpenExistingForReadWrite(to);
    const std::int64_t size = native::FileSize(file, to);
    const std::int64_t start = std::clamp<std::int64_t>(first, 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(first + count, start, size);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
    for (std::int64_t offset = start; offset < end;) {
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - offset, kPiece));
      const std::size_t got = native::ReadAt(file, buffer.get(), wanted, offset, to);
      std::fill(buffer.get() + got, buffer.get() + wanted, std::uint8_t{0});
      if (rewrite(buffer.get(), wanted)) native::WriteAt(file, buffer.get(), wanted, offset, to);
      offset += static_cast<std::int64_t>(wanted);
    }
    if (!native::CloseFile(std::exchange(file, native::kNoFile)))
      throw CannotCopyFile(from, to, win32::ErrorText(GetLastError()));
  } catch (...) {
    if (file != native::kNoFile) native::CloseFile(file);
    DeleteFileW(win32::Wide(to).c_str());
    throw;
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

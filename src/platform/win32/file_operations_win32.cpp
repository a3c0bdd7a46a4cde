#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file_identity.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/io_failure.h"
#include "platform/native_io.h"
#include "platform/win32/sole_file_win32.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

// Checks the source, then copies it to `into` (`to` itself, or its replacement's temporary file),
// writable whatever the source's attributes.
void CopyChecked(const std::string& from, const std::string& to, const std::string& into) {
  if (const std::string odd = NotARegularFile(from); !odd.empty())
    throw CannotCopyFile(from, to, odd);
  if (SameFile(from, to))
    throw CannotCopyFile(from, to, "The source and the destination are the same file");
  const std::wstring source = win32::Wide(from);
  const std::wstring copy = win32::Wide(into);
  if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) {
    throw CannotCopyFile(from, to, win32::ErrorText(GetLastError()));
  }
  // CopyFileW copies the read-only attribute too; a copy is made to be changed, so it is
  // writable whatever its source (as on POSIX, where a new file takes the default mode).
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(copy.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
}

FileReplacement::FailureOf CopyFailure(const std::string& from, const std::string& to) {
  return [from, to](std::string_view reason) { return CannotCopyFile(from, to, reason); };
}

void CopyIntoReplacement(const std::string& from, const std::string& to,
                         const FileReplacement& replacement) {
  CopyChecked(from, to, replacement.TemporaryPath());
}

}  // namespace

void CopyFileReplacing(const std::string& from, const std::string& to) {
  FileReplacement replacement(to, CopyFailure(from, to));
  CopyIntoReplacement(from, to, replacement);
  replacement.CommitRemakeable();
}

void CopyFileInPlace(const std::string& from, const std::string& to) {
  // CopyFileW writes through a hard link or a link in the copy's place: such a name goes first,
  // and a new file takes it.
  const std::wstring copy = win32::Wide(to);
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      !win32::IsPlainSoleFile(copy, attributes))
    win32::DeleteFileEvenReadOnly(copy, attributes);
  CopyChecked(from, to, to);
}

// CopyFileW's copy is fast and keeps the file's attributes; the rewrite is a second pass over
// the copy's span, before the copy takes the destination's place.
void CopyFileRewriting(const std::string& from, const std::string& to, std::int64_t first,
                       std::int64_t count, const ByteRewrite& rewrite) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  FileReplacement replacement(to, CopyFailure(from, to));
  CopyIntoReplacement(from, to, replacement);
  const std::string& copy = replacement.TemporaryPath();
  native::OwnedFile file(native::OpenExistingForReadWrite(copy));
  const std::int64_t size = native::FileSize(file.Get(), copy);
  const std::int64_t start = std::clamp<std::int64_t>(first, 0, size);
  const std::int64_t end = std::clamp<std::int64_t>(first + count, start, size);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPiece);
  for (std::int64_t offset = start; offset < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - offset, kPiece));
    const std::size_t got = native::ReadAt(file.Get(), buffer.get(), wanted, offset, copy);
    std::fill(buffer.get() + got, buffer.get() + wanted, std::uint8_t{0});
    if (rewrite(buffer.get(), wanted))
      native::WriteAt(file.Get(), buffer.get(), wanted, offset, copy);
    offset += static_cast<std::int64_t>(wanted);
  }
  if (!file.Close()) throw CannotCopyFile(from, to, win32::ErrorText(GetLastError()));
  replacement.CommitRemakeable();
}

bool RemoveFile(const std::string& path) {
  if (!FileExists(path)) return false;
  return DeleteFileW(win32::Wide(path).c_str()) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return FileStamp{
      static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow),
      static_cast<std::int64_t>(
          (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
          data.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace glitchmill

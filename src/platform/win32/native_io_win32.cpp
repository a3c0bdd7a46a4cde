#include <algorithm>

#include "platform/io_failure.h"
#include "platform/native_io.h"
#include "platform/win32/windows_text.h"

namespace glitchmill::native {
namespace {

HANDLE H(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

std::string Reason() { return win32::ErrorText(GetLastError()); }

// A position for ReadFile and WriteFile, and the most one call moves.
OVERLAPPED At(std::uint64_t position) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  return at;
}

DWORD Chunk(std::size_t remaining) {
  return static_cast<DWORD>(std::min<std::size_t>(remaining, std::size_t{1} << 30));
}

FileHandle Open(const std::string& path, DWORD access, DWORD disposition, bool creating) {
  // Others may read a file of ours meanwhile, never write it.
  const HANDLE handle = CreateFileW(win32::Wide(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw creating ? CannotCreateFile(path, Reason()) : CannotOpenFile(path, Reason());
  }
  // A device or a pipe is no file of bytes: refused before any byte is read or written.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    constexpr char kNotRegular[] = "Not a regular file";
    throw creating ? CannotCreateFile(path, kNotRegular) : CannotOpenFile(path, kNotRegular);
  }
  return reinterpret_cast<FileHandle>(handle);
}

}  // namespace

FileHandle OpenExistingForReadWrite(const std::string& path) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, false);
}

FileHandle OpenExistingForReading(const std::string& path) {
  return Open(path, GENERIC_READ, OPEN_EXISTING, false);
}

FileHandle CreateEmpty(const std::string& path) {
  return Open(path, GENERIC_WRITE, CREATE_ALWAYS, true);
}

FileHandle OpenForAppend(const std::string& path) {
  return Open(path, FILE_APPEND_DATA, OPEN_EXISTING, false);
}

std::int64_t FileSize(FileHandle file, const std::string& path) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(H(file), &size)) throw CannotReadFile(path, Reason());
  return size.QuadPart;
}

std::size_t ReadAt(FileHandle file, std::uint8_t* buffer, std::size_t length, std::int64_t offset,
                   const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
    DWORD got = 0;
    if (!ReadFile(H(file), buffer + done, Chunk(length - done), &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw CannotReadFile(path, Reason());
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void WriteAt(FileHandle file, const std::uint8_t* data, std::size_t length, std::int64_t offset,
             const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
    DWORD put = 0;
    if (!WriteFile(H(file), data + done, Chunk(length - done), &put, &at) || put == 0) {
      throw CannotWriteFile(path, Reason());
    }
    done += put;
  }
}

void ReserveSpace(FileHandle, std::int64_t, std::int64_t, const std::string&) {
  // A copy made by CopyFileW is fully allocated already: nothing to take.
}

void Append(FileHandle file, const char* data, std::size_t length, const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    DWORD put = 0;
    if (!WriteFile(H(file), data + done, Chunk(length - done), &put, nullptr) || put == 0) {
      throw CannotWriteFile(path, Reason());
    }
    done += put;
  }
}

bool CloseFile(FileHandle file) noexcept { return CloseHandle(H(file)) != 0; }

}  // namespace glitchmill::native

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// The few raw file calls the cached byte file and the text file are built on. One
// implementation per operating system; each failure comes back as a Failure that names the file
// and gives the system's reason.
namespace glitchmill::native {

// A file descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

FileHandle OpenExistingForReadWrite(const std::string& path);
FileHandle OpenExistingForReading(const std::string& path);
// Creates the file or empties an existing one, open for writing.
FileHandle CreateEmpty(const std::string& path);
FileHandle OpenForAppend(const std::string& path);

std::int64_t FileSize(FileHandle file, const std::string& path);

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
std::size_t ReadAt(FileHandle file, std::uint8_t* buffer, std::size_t length, std::int64_t offset,
                   const std::string& path);
void WriteAt(FileHandle file, const std::uint8_t* data, std::size_t length, std::int64_t offset,
             const std::string& path);
void Append(FileHandle file, const char* data, std::size_t length, const std::string& path);
// Takes disk space now for the bytes from `offset` on, within the file's size, so that writing
// them later cannot fail for want of it (a hole of a sparse file gets its blocks). Where the
// system offers no such call it does nothing.
void ReserveSpace(FileHandle file, std::int64_t offset, std::int64_t length,
                  const std::string& path);

// Always releases the handle; false when the system reported a failure while doing so.
bool CloseFile(FileHandle file) noexcept;

// A handle that closes itself however its scope ends. Close() closes it sooner and says whether
// the system reported a failure, which matters once the file was written.
class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(FileHandle handle) noexcept : handle_(handle) {}
  ~OwnedFile() { Close(); }
  OwnedFile(OwnedFile&& other) noexcept : handle_(std::exchange(other.handle_, kNoFile)) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, kNoFile);
    }
    return *this;
  }

  FileHandle Get() const noexcept { return handle_; }
  bool IsOpen() const noexcept { return handle_ != kNoFile; }
  // True when there was nothing to close.
  bool Close() noexcept { return handle_ == kNoFile || CloseFile(std::exchange(handle_, kNoFile)); }

 private:
  FileHandle handle_ = kNoFile;
};

}  // namespace glitchmill::native

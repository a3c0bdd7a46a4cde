#pragma once

#include <string>
#include <string_view>

#include "platform/native_io.h"

namespace glitchmill {

// A file written front to back: created (or emptied), then appended to through a buffer that
// reaches the file when it fills and on Close.
class AppendOnlyFile {
 public:
  AppendOnlyFile() = default;
  ~AppendOnlyFile();
  AppendOnlyFile(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

  // Creates the file or empties an existing one, then keeps it open for appending. Failures of
  // later writes name `shownPath` (the file the user asked for, when `path` is its temporary
  // stand-in), or `path` itself.
  void Create(const std::string& path, const std::string& shownPath = {});
  bool IsOpen() const noexcept { return handle_.IsOpen(); }

  // "File not open" when the file is not open.
  void Append(std::string_view bytes) {
    if (!IsOpen()) ThrowNotOpen();
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushThreshold) Flush();
  }

  // Writes out the buffer and releases the file. "File not open" when it is not open; a failed
  // write still releases the file, then reports the failure.
  void Close();
  // Releases the file, writing out what it can and reporting nothing.
  void Release() noexcept;

 private:
  // Large enough that a log of millions of entries costs few system calls.
  static constexpr std::size_t kFlushThreshold = std::size_t{1} << 20;

  [[noreturn]] static void ThrowNotOpen();
  void Flush();

  native::OwnedFile handle_;
  std::string path_;
  std::string buffer_;
};

}  // namespace glitchmill

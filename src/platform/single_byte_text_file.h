#pragma once

#include <string>
#include <string_view>

#include "platform/native_io.h"

namespace glitchmill {

// A text file written in the system's single-byte code page (see EncodeInSystemCodePage), with
// CR LF line ends. Text is buffered and reaches the file when the buffer fills and on Close.
class SingleByteTextFile {
 public:
  SingleByteTextFile() = default;
  ~SingleByteTextFile();
  SingleByteTextFile(const SingleByteTextFile&) = delete;
  SingleByteTextFile& operator=(const SingleByteTextFile&) = delete;

  // Creates the file or empties an existing one, then keeps it open for appending.
  void Create(const std::string& path);
  bool IsOpen() const noexcept { return handle_ != native::kNoFile; }

  // Both fail with "File not open" when the file is not open.
  void Write(std::string_view utf8);
  void WriteLine(std::string_view utf8);

  // Writes out the buffer and releases the file. "File not open" when it is not open; a failed
  // write still releases the file, then reports the failure.
  void Close();
  // Releases the file, writing out what it can and reporting nothing.
  void Release() noexcept;

 private:
  static constexpr std::size_t kFlushThreshold = std::size_t{1} << 16;

  void Append(std::string_view utf8);
  void Flush();

  native::FileHandle handle_ = native::kNoFile;
  std::string path_;
  std::string buffer_;
};

}  // namespace glitchmill

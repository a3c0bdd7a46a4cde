#pragma once

#include <string>
#include <string_view>

#include "platform/append_only_file.h"

namespace glitchmill {

// A text file written in the system's single-byte code page (see EncodeInSystemCodePage), with
// CR LF line ends. Text is buffered and reaches the file when the buffer fills and on Close.
class SingleByteTextFile {
 public:
  // Creates the file or empties an existing one, then keeps it open for appending.
  void Create(const std::string& path) { file_.Create(path); }
  bool IsOpen() const noexcept { return file_.IsOpen(); }

  // Both fail with "File not open" when the file is not open.
  void Write(std::string_view utf8);
  void WriteLine(std::string_view utf8);
  // A line known to be ASCII, the same in every single-byte code page: nothing to look at or
  // convert.
  void WriteAsciiLine(std::string_view ascii) {
    file_.Append(ascii);
    file_.Append("\r\n");
  }

  // As AppendOnlyFile's.
  void Close() { file_.Close(); }
  void Release() noexcept { file_.Release(); }

 private:
  AppendOnlyFile file_;
};

}  // namespace glitchmill

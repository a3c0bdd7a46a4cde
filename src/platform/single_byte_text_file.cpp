#include "platform/single_byte_text_file.h"

#include <algorithm>

#include "platform/system_encoding.h"

namespace glitchmill {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void SingleByteTextFile::Write(std::string_view utf8) {
  // ASCII is the same in every single-byte code page; only other text needs converting.
  if (IsAscii(utf8)) {
    file_.Append(utf8);
  } else {
    file_.Append(EncodeInSystemCodePage(utf8));
  }
}

void SingleByteTextFile::WriteLine(std::string_view utf8) {
  Write(utf8);
  file_.Append("\r\n");
}

}  // namespace glitchmill

#include "platform/system_encoding.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

std::string EncodeInSystemCodePage(std::string_view utf8) {
  return win32::SingleByte(utf8, GetACP());
}

namespace win32 {

std::string SingleByte(std::string_view utf8, UINT codePage) {
  // UTF-8 as the system code page (a Windows option) is no single-byte encoding, and the
  // conversion call rejects the flags and default character below for it: write what other
  // systems write.
  if (codePage == CP_UTF8) codePage = 1252;
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  // No best fit: a character the code page cannot hold becomes "?", never a look-alike.
  const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      text.data(), length, "?", nullptr);
  return text;
}

}  // namespace win32
}  // namespace glitchmill

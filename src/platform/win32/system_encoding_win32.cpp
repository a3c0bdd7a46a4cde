#include "platform/system_encoding.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

std::string EncodeInSystemCodePage(std::string_view utf8) {
  const std::wstring wide = win32::Wide(utf8);
  if (wide.empty()) return {};
  // No best fit: a character the code page cannot hold becomes "?", never a look-alike.
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      text.data(), length, "?", nullptr);
  return text;
}

}  // namespace glitchmill

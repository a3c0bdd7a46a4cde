#pragma once

#include <string>
#include <string_view>

namespace glitchmill {

// `text` with its ASCII letters in lower case, every other byte as it was: how names are
// compared where case does not tell them apart (Windows' file and module names, a patch's
// format, a variant's extension). Independent of the locale, and of UTF-8's other letters.
inline std::string AsciiLowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace glitchmill

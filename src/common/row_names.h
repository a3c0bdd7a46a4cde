#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace glitchmill {

// How every message names rows of the combination list: by their index counted from 0 (as
// `--rows` takes them and the command line prints them), with that said, since the window shows
// no numbers: "row 49 (counted from 0)", "rows 3,7 (counted from 0)". `capital` starts a
// sentence.
inline std::string RowNames(std::span<const std::size_t> rows, bool capital = false) {
  std::string text = rows.size() == 1 ? "row " : "rows ";
  if (capital) text[0] = 'R';
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0) text += ',';
    text += std::to_string(rows[k]);
  }
  return text + " (counted from 0)";
}

inline std::string RowName(std::size_t row, bool capital = false) {
  return RowNames(std::span<const std::size_t>(&row, 1), capital);
}

}  // namespace glitchmill

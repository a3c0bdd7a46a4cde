#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

namespace glitchmill {

// A seed is a whole number from 0 to 2^64 - 1, written in decimal digits alone: CLI11 would read
// "-1" as 2^64 - 1, a seed nobody gave.
inline CLI::Validator SeedDigits() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::uint64_t seed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        // An unsigned number takes no sign: "-1" and "+1" fail, as does a value past 2^64 - 1.
        if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return "";
        return "a seed is a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
      },
      "");
}

}  // namespace glitchmill

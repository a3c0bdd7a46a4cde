#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace glitchmill {

// A length of time as a command line gives it: a number of seconds, minutes or hours, with its
// unit after it ("90s", "5m", "1.5h"; a bare number is seconds). Nothing for anything else, and
// for no time at all or more than 366 days.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);

}  // namespace glitchmill

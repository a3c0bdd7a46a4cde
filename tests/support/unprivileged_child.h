#pragma once

#include <functional>
#include <string>

namespace glitchmill::testing {

// Runs `check` in a forked child that first drops root's privileges (root ignores file
// permissions, so permission cases would pass by accident). The child's text comes back:
// empty when the check passed, otherwise what went wrong.
std::string RunUnprivileged(const std::function<std::string()>& check);

}  // namespace glitchmill::testing

#pragma once

#include <functional>
#include <string>

namespace glitchmill::testing {

// Runs `check` in a forked child after `prepare` (which may change what the child is allowed;
// a non-empty text from it is the problem). The child's text comes back: empty when the check
// passed, otherwise what went wrong.
std::string RunInForkedChild(const std::function<std::string()>& prepare,
                             const std::function<std::string()>& check);

}  // namespace glitchmill::testing

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glitchmill {

// The sanitizer settings a hunt's runs get, so that a sanitizer's report ends its run as a crash
// (a report alone would let the program exit with a code the rules may not count) and names its
// site: ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:symbolize=1 and
// UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1, each unless the user set it.
// Traced runs also get no leak checks (LeakSanitizer cannot run under a tracer, and would fail
// every run): detect_leaks=0 after the user's own ASAN_OPTIONS where they ask for leak checks, and
// in LSAN_OPTIONS.
struct SanitizerOptions {
  std::vector<std::pair<std::string, std::string>> Environment;
  // What a front end tells the user once: what was set, and where leak checks were asked for that
  // a traced run cannot make (LeakSanitizer does not run under a tracer). Empty: nothing to say.
  std::vector<std::string> Notes;
};

// `variable` reads this process's environment (std::getenv, or a test's); `readingStacks`: the
// runs are traced for their crashes' stacks.
SanitizerOptions ChooseSanitizerOptions(
    const std::function<std::optional<std::string>(const char*)>& variable, bool readingStacks);

// This process's own environment.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace glitchmill

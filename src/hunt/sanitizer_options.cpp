#include "hunt/sanitizer_options.h"

#include <cstdlib>

namespace glitchmill {
namespace {

constexpr const char* kAddressName = "ASAN_OPTIONS";
constexpr const char* kAddressOptions = "abort_on_error=1:detect_leaks=0:symbolize=1";
constexpr const char* kUndefinedName = "UBSAN_OPTIONS";
constexpr const char* kUndefinedOptions = "halt_on_error=1:abort_on_error=1:print_stacktrace=1";

// The options' last word on leaks (later options win), where they have one.
bool AsksForLeakChecks(const std::string& options) {
  const std::size_t at = options.rfind("detect_leaks=");
  if (at == std::string::npos) return false;
  const char value = options.size() > at + 13 ? options[at + 13] : '0';
  return value == '1' || value == 't' || value == 'y';
}

}  // namespace

SanitizerOptions ChooseSanitizerOptions(
    const std::function<std::optional<std::string>(const char*)>& variable, bool readingStacks) {
  SanitizerOptions chosen;
  std::string set;
  for (const auto& [name, options] : {std::pair{kAddressName, kAddressOptions},
                                      std::pair{kUndefinedName, kUndefinedOptions}}) {
    if (variable(name)) continue;
    chosen.Environment.emplace_back(name, options);
    set += std::string(set.empty() ? "" : " ") + name + "=" + options;
  }
  if (!set.empty()) chosen.Notes.push_back("Sanitizer options set for the runs: " + set + ".");
  const std::optional<std::string> address = variable(kAddressName);
  if (readingStacks && ((address && AsksForLeakChecks(*address)) || variable("LSAN_OPTIONS"))) {
    chosen.Notes.push_back(
        "Leak checks were asked for, but LeakSanitizer does not run under a tracer, which reads "
        "the crashes' sites: the two exclude each other, and the runs make no leak checks (a "
        "hunt without sites makes them).");
  }
  return chosen;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace glitchmill

#include "hunt/sanitizer_options.h"

#include <cstdlib>

namespace glitchmill {
namespace {

constexpr const char* kAddressName = "ASAN_OPTIONS";
constexpr const char* kAddressOptions = "abort_on_error=1:detect_leaks=0:symbolize=1";
constexpr const char* kUndefinedName = "UBSAN_OPTIONS";
constexpr const char* kUndefinedOptions = "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
constexpr const char* kLeakName = "LSAN_OPTIONS";
constexpr const char* kNoLeaks = "detect_leaks=0";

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
  const std::optional<std::string> address = variable(kAddressName);
  const std::optional<std::string> leaks = variable(kLeakName);
  const bool leakChecksAsked = (address && AsksForLeakChecks(*address)) || leaks.has_value();
  // LeakSanitizer stops the program's threads with ptrace at its exit, which a traced program
  // cannot: its checks would fail, and abort, in every run. Under a tracer they are turned off,
  // after the user's own options (the last word wins).
  const auto withoutLeaks = [&](const std::optional<std::string>& own, const char* fresh) {
    if (!own) return std::string(fresh);
    return own->empty() ? std::string(kNoLeaks) : *own + ":" + kNoLeaks;
  };
  if (!address) {
    chosen.Environment.emplace_back(kAddressName, kAddressOptions);
  } else if (readingStacks && AsksForLeakChecks(*address)) {
    chosen.Environment.emplace_back(kAddressName, withoutLeaks(address, kAddressOptions));
  }
  if (!variable(kUndefinedName)) chosen.Environment.emplace_back(kUndefinedName, kUndefinedOptions);
  if (readingStacks) chosen.Environment.emplace_back(kLeakName, withoutLeaks(leaks, kNoLeaks));
  std::string set;
  for (const auto& [name, value] : chosen.Environment)
    set += std::string(set.empty() ? "" : " ") + name + "=" + value;
  if (!set.empty()) chosen.Notes.push_back("Sanitizer options set for the runs: " + set + ".");
  if (readingStacks && leakChecksAsked) {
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

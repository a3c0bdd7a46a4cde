#include "hunt/finding_site.h"

#include <algorithm>
#include <sstream>

#include "common/ascii_case.h"

namespace glitchmill {
namespace {

// Without the words that hold an address ("(/p/parser+0x1d2)", "0x602000000010"), which differ
// from one run to the next.
std::string WithoutAddresses(const std::string& text) {
  std::string kept;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word.find("0x") != std::string::npos) continue;
    if (!kept.empty()) kept += ' ';
    kept += word;
  }
  return kept;
}

}  // namespace

bool RuntimeFrame(const StackFrame& frame) {
  // In lower case.
  static const char* const kRuntimeModules[] = {
      "libc.so",      "libc-",        "libpthread", "ld-linux",     "libasan",   "libubsan",
      "libtsan",      "liblsan",      "libgcc_s",   "libstdc++",    "ntdll.dll", "kernelbase.dll",
      "kernel32.dll", "ucrtbase.dll", "msvcrt.dll", "libwinpthread"};
  // Windows names a module as it was asked for ("KERNELBASE.dll" on Windows, "kernelbase.dll"
  // under Wine); case does not tell modules apart there.
  const std::string module = AsciiLowercase(frame.Module);
  for (const char* runtime : kRuntimeModules)
    if (module.starts_with(runtime)) return true;
  static const char* const kRuntimeFunctions[] = {"raise",        "abort",  "gsignal", "kill",
                                                  "pthread_kill", "tgkill", "_start"};
  for (const char* function : kRuntimeFunctions)
    if (frame.Function == function) return true;
  return frame.Function.starts_with("__");
}

std::optional<std::string> SanitizerSite(std::string_view output) {
  std::istringstream lines{std::string(output)};
  std::optional<std::string> undefined;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("SUMMARY: ")) return WithoutAddresses(line.substr(9));
    const std::size_t error = line.find(": runtime error: ");
    if (error != std::string::npos && !undefined) {
      // The kind of error, without the values that differ from run to run.
      const std::size_t end = line.find(':', error + 17);
      undefined = WithoutAddresses(line.substr(0, end));
    }
  }
  return undefined;
}

std::optional<std::string> CrashSite(const DebuggedRun& run) {
  if (const auto sanitizer = SanitizerSite(run.Output)) return sanitizer;
  if (run.Ending != ProgramEnding::Crashed && run.Ending != ProgramEnding::TimedOut)
    return std::nullopt;
  std::string site;
  std::size_t taken = 0;
  for (const StackFrame& frame : run.Frames) {
    if (RuntimeFrame(frame)) continue;
    if (!site.empty()) site += " < ";
    site += frame.Text();
    if (++taken == kSiteFrames) break;
  }
  if (site.empty()) return std::nullopt;
  return site;
}

}  // namespace glitchmill

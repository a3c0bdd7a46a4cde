#include "hunt/finding_site.h"

#include <algorithm>
#include <csignal>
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
    if (line.starts_with("SUMMARY: ")) {
      std::string summary = WithoutAddresses(line.substr(9));
      // A stack overflow's place is wherever its function first touched the guard page, which
      // differs from run to run: its function alone says where it is.
      if (summary.find(": stack-overflow ") != std::string::npos) {
        const std::size_t in = summary.rfind(" in ");
        const std::size_t kind = summary.find(": stack-overflow ") + 16;
        summary = summary.substr(0, kind) + (in == std::string::npos ? "" : summary.substr(in));
      }
      return summary;
    }
    const std::size_t error = line.find(": runtime error: ");
    if (error != std::string::npos && !undefined) {
      // The kind of error, without the values that differ from run to run.
      const std::size_t end = line.find(':', error + 17);
      undefined = WithoutAddresses(line.substr(0, end));
    }
  }
  return undefined;
}

std::string ShortFunctionName(std::string_view name) {
  // Brackets of every kind, outside of which the parameters and the return type stand.
  const auto depthChange = [](char c) {
    return (c == '(' || c == '<' || c == '[') ? 1 : (c == ')' || c == '>' || c == ']') ? -1 : 0;
  };
  // The parameters: the last top-level "(...)", whatever follows it (" const", "&&").
  std::size_t end = name.size();
  int depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    depth -= depthChange(name[i]);
    if (depth == 0 && name[i] == '(') {
      // "(anonymous namespace)" is part of a name, not a parameter list.
      if (name.substr(i).starts_with("(anonymous namespace)")) break;
      end = i;
      break;
    }
  }
  name = name.substr(0, end);
  // The return type of a template function: what stands before the last top-level space.
  depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    depth -= depthChange(name[i]);
    if (depth == 0 && name[i] == ' ' && !name.substr(0, i).ends_with("(anonymous")) {
      // "operator new", "operator delete": the space is the name's own.
      if (name.substr(i + 1).starts_with("new") || name.substr(i + 1).starts_with("delete"))
        continue;
      name = name.substr(i + 1);
      break;
    }
  }
  return std::string(name);
}

std::optional<std::string> CrashSite(const StackReading& reading, std::string_view output) {
  if (const auto sanitizer = SanitizerSite(output)) return sanitizer;
  std::string site;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < reading.Frames.size() && taken < kSiteFrames; ++i) {
    const StackFrame& frame = reading.Frames[i];
    if (RuntimeFrame(frame)) continue;
    if (!site.empty()) site += " < ";
    // Where a crash's own instruction faulted, that instruction tells two faults of one function
    // apart; a hang's loop is anywhere in its function.
    const bool faulted = i == 0 && reading.Code != 0 && !reading.StackOverflow;
    StackFrame named = frame;
    named.Function = ShortFunctionName(frame.Function);
    site += faulted ? named.InstructionText() : named.Text();
    ++taken;
  }
  if (site.empty()) return std::nullopt;
  return reading.StackOverflow ? "stack overflow in " + site : site;
}

std::vector<std::string> StackLines(const StackReading& reading) {
  std::vector<std::string> lines;
  for (const StackFrame& frame : reading.Frames) {
    if (frame.Function.empty()) {
      lines.push_back(frame.InstructionText());
      continue;
    }
    StackFrame place = frame;
    place.Function.clear();
    lines.push_back(frame.InstructionText() + " (" + place.InstructionText() + ")");
  }
  return lines;
}

TrialOutcome CountedOutcome(const ReadTrial& trial) {
  // The code of a program that reported a sanitizer's error and exited: an abort's, as the
  // sanitizers' abort_on_error ends it.
#ifdef _WIN32
  constexpr std::uint32_t kSanitizerReportCode = 3;
#else
  constexpr std::uint32_t kSanitizerReportCode = SIGABRT;
#endif
  TrialOutcome outcome = trial.Outcome;
  if (outcome.kind == TrialOutcome::Kind::Exited && SanitizerSite(trial.Output)) {
    outcome.kind = TrialOutcome::Kind::Crashed;
    outcome.Code = kSanitizerReportCode;
  }
  return outcome;
}

}  // namespace glitchmill

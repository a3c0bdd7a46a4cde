#include "testhost/test_host.h"

#include "platform/path_parts.h"

namespace glitchmill {
namespace {

std::string UpperAsciiLetters(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string QuoteIf(bool flag, std::string_view text) {
  if (!flag) return std::string(text);
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted.append(text);
  quoted += '"';
  return quoted;
}

std::string ComposeTestHostParameters(std::string_view before, bool quoteTarget,
                                      std::string_view targetPath, std::string_view after) {
  return std::string(before) + QuoteIf(quoteTarget, targetPath) + std::string(after);
}

bool ExecutableMatches(std::string_view executable, std::string_view name) {
  const std::string wanted = UpperAsciiLetters(name);
  return UpperAsciiLetters(NamePart(executable)) == wanted ||
         UpperAsciiLetters(executable) == wanted;
}

std::vector<std::int64_t> ProcessesToTerminate(const std::vector<RunningProcess>& running,
                                               std::string_view name, std::int64_t self) {
  std::vector<std::int64_t> ids;
  if (name.empty()) return ids;
  for (const RunningProcess& process : running) {
    if (process.Id != self && ExecutableMatches(process.Executable, name))
      ids.push_back(process.Id);
  }
  return ids;
}

int TerminateProcessesByName(std::string_view name) {
  if (name.empty()) return 0;
  int asked = 0;
  for (std::int64_t id : ProcessesToTerminate(ListRunningProcesses(), name, CurrentProcessId())) {
    if (TerminateProcessById(id)) ++asked;
  }
  return asked;
}

}  // namespace glitchmill

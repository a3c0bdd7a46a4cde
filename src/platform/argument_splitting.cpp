#include "platform/processes.h"

namespace glitchmill {

std::vector<std::string> SplitCommandLine(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (at < parameters.size() && blank(parameters[at])) ++at;
    if (at >= parameters.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (at < parameters.size() && (quoted || !blank(parameters[at]))) {
      if (parameters[at] == '\\') {
        std::size_t backslashes = 0;
        while (at < parameters.size() && parameters[at] == '\\') {
          ++backslashes;
          ++at;
        }
        if (at < parameters.size() && parameters[at] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++at;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (parameters[at] == '"') {
        if (quoted && at + 1 < parameters.size() && parameters[at + 1] == '"') {
          argument += '"';
          at += 2;
          continue;
        }
        quoted = !quoted;
        ++at;
        continue;
      }
      argument += parameters[at++];
    }
    arguments.push_back(std::move(argument));
  }
}

}  // namespace glitchmill

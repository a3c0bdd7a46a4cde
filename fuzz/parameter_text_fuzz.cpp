// The test program's parameter text, split into arguments by the Windows rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/processes.h"

namespace {

// One argument quoted so that the splitter gives it back unchanged.
std::string Quoted(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = glitchmill::SplitCommandLine(text);
  std::size_t characters = 0;
  for (const std::string& argument : arguments) characters += argument.size();
  // Splitting only ever drops characters: blanks, quotes and escaping backslashes.
  FUZZ_CHECK(characters <= size);
  // Quoted again and split once more, the same arguments come back.
  std::string joined;
  for (const std::string& argument : arguments) joined += Quoted(argument) + " ";
  FUZZ_CHECK(glitchmill::SplitCommandLine(joined) == arguments);
  return 0;
}

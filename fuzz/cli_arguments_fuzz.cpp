// glitchmill-cli's command line: any arguments either parse into a request or give a usage
// error; nothing is run.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command_line.h"
#include "cli/corrupt_command.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is the arguments, separated by zero bytes.
  std::vector<std::string> arguments{"glitchmill-cli"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

  glitchmill::CliCommandLine commandLine;
  std::ostringstream out;
  std::ostringstream messages;
  const auto usage = commandLine.Parse(static_cast<int>(argv.size()), argv.data(), out, messages);
  if (usage) {
    FUZZ_CHECK(*usage == glitchmill::kExitCompleted || *usage == glitchmill::kExitUsage);
    // A usage error always says what was wrong.
    if (*usage == glitchmill::kExitUsage) FUZZ_CHECK(!messages.str().empty());
  } else if (commandLine.CorruptGiven()) {
    FUZZ_CHECK(!commandLine.Corrupt().Session.SourcePath.empty());
  } else {
    FUZZ_CHECK(!commandLine.Batch().CombosPath.empty());
  }
  return 0;
}

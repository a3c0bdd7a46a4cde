// glitchmill-cli: the corruption engine for scripts, batch work and benchmarks.

#include <iostream>

#include "cli/cli_command_line.h"

int main(int argc, char** argv) {
  glitchmill::CliCommandLine commandLine;
  if (const auto usage = commandLine.Parse(argc, argv, std::cout, std::cerr)) return *usage;
  return commandLine.Run(std::cout, std::cerr);
}

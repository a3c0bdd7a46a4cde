// glitchmill-cli: the corruption engine for scripts, batch work and benchmarks.

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/corrupt_command.h"
#include "cli/corrupt_request.h"
#include "common/failure.h"

int main(int argc, char** argv) {
  using namespace glitchmill;
  CLI::App app("Glitchmill damages bytes of a file in controlled ways.", "glitchmill-cli");
  app.require_subcommand(1);
  CorruptRequest request;
  AddCorruptCommand(app, request);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitCompleted : kExitUsage;
  }
  try {
    return RunCorruptCommand(request, std::cout, std::cerr);
  } catch (...) {
    std::cerr << ErrorReport(CurrentExceptionAsFailure()) << '\n';
    return kExitFailed;
  }
}

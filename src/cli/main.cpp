// glitchmill-cli: the corruption engine for scripts, batch work and benchmarks.

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/batch_command.h"
#include "cli/batch_request.h"
#include "cli/corrupt_command.h"
#include "cli/corrupt_request.h"
#include "common/failure.h"

int main(int argc, char** argv) {
  using namespace glitchmill;
  CLI::App app("Glitchmill damages bytes of a file in controlled ways.", "glitchmill-cli");
  app.require_subcommand(1);
  CorruptRequest request;
  CLI::App& corrupt = AddCorruptCommand(app, request);
  BatchRequest batch;
  AddBatchCommands(app, batch);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitCompleted : kExitUsage;
  }
  try {
    if (corrupt.parsed()) return RunCorruptCommand(request, std::cout, std::cerr);
    return RunBatchCommand(batch, std::cout, std::cerr);
  } catch (...) {
    std::cerr << ErrorReport(CurrentExceptionAsFailure()) << '\n';
    return kExitFailed;
  }
}

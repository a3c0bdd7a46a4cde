#pragma once

#include <optional>

#include "testhost/hosted_program.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace glitchmill {

// Adds the test program's line as the subcommands that run it on damaged copies take it:
// --program (required), --before, --after, --quote, --bare-name; once parsed, `program` holds it
// (a copy's full path unless --bare-name). Returns --program.
CLI::Option* AddTestProgramOptions(CLI::App& command, TestProgramSetup& program);

// --timeout (seconds a run may take before it counts as a hang, default 10) and --jobs (test
// runs at once; none given: one per core).
void AddRunLimitOptions(CLI::App& command, double& timeoutSeconds, std::optional<int>& jobs);

}  // namespace glitchmill

#pragma once

#include "testhost/test_host.h"

namespace CLI {
class App;
}

namespace glitchmill {

// Adds the test program's line as the subcommands that run it on damaged copies take it:
// --program (required), --before, --after, --quote, --bare-name; once parsed, `program` holds it
// (a copy's full path unless --bare-name).
void AddTestProgramOptions(CLI::App& command, TestProgramSetup& program);

}  // namespace glitchmill

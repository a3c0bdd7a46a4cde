#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace glitchmill::testing {

struct ChildResult {
  int exitStatus = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
  // False when the interrupt could not be delivered and the child was ended instead.
  bool interruptDelivered = true;
};

// Runs `program` with `arguments` in `folder` and waits for it, collecting both outputs (their
// lines ending in "\n" on every system). With `interruptAfter`, the child is interrupted once that
// time has passed, as Ctrl+C (SIGINT on POSIX, Ctrl+Break on Windows) would; a child that has
// not ended 20 seconds later (a system that did not deliver it) is ended.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder,
                       std::optional<std::chrono::milliseconds> interruptAfter = std::nullopt);

}  // namespace glitchmill::testing

// Skips a test whose interrupt (RunProgram's interruptAfter) the system did not deliver: Wine's
// test runner gives the child no console to share for Ctrl+Break.
#define GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(result)                                   \
  if (!(result).interruptDelivered)                                                         \
  GTEST_SKIP() << "this system did not deliver Ctrl+Break to the command (Wine's test runner " \
                  "gives it no console to share)"

#pragma once

#include <chrono>
#include <functional>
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
// lines ending in "\n" on every system). With `interruptWhen`, the child is interrupted as
// Ctrl+C (SIGINT on POSIX, Ctrl+Break on Windows) would once that says the child is at the work to
// interrupt (a file it makes, a program it starts): a child interrupted by the clock could still
// be starting, before it listens for the interrupt, on a busy machine. A child that never gets
// there is interrupted after two minutes all the same; one that has not ended 20 seconds after
// the interrupt (a system that did not deliver it) is ended.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder,
                       const std::function<bool()>& interruptWhen = {});

// How long RunProgram waits for its `interruptWhen` before interrupting anyway.
inline constexpr std::chrono::minutes kLongestWaitToInterrupt{2};

}  // namespace glitchmill::testing

// Skips a test whose interrupt (RunProgram's interruptWhen) the system did not deliver: Wine's
// test runner gives the child no console to share for Ctrl+Break.
#define GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(result)                                   \
  if (!(result).interruptDelivered)                                                         \
  GTEST_SKIP() << "this system did not deliver Ctrl+Break to the command (Wine's test runner " \
                  "gives it no console to share)"

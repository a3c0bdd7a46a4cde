#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/processes.h"

namespace glitchmill::testing {

// Polls `condition` for up to ten seconds; for what another process does in its own time.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline bool ProgramRunning(const std::string& executable) {
  for (const RunningProcess& process : ListRunningProcesses()) {
    if (process.Executable == executable) return true;
  }
  return false;
}

}  // namespace glitchmill::testing

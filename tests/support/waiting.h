#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/path_parts.h"
#include "platform/processes.h"

namespace glitchmill::testing {

// Polls `condition` for up to thirty seconds; for what another process does in its own time,
// which a busy machine can make long. Only a failing test waits that long.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Windows lists a process by its file name only, so names are what is compared.
inline bool ProgramRunning(const std::string& executable) {
  for (const RunningProcess& process : ListRunningProcesses()) {
    if (NamePart(process.Executable) == NamePart(executable)) return true;
  }
  return false;
}

// Ends every running copy of `executable`, found by name as ProgramRunning finds it.
inline void EndRunningCopies(const std::string& executable) {
  for (const RunningProcess& process : ListRunningProcesses()) {
    if (NamePart(process.Executable) == NamePart(executable)) TerminateProcessById(process.Id);
  }
}

#ifdef _WIN32
inline constexpr char kExecutableSuffix[] = ".exe";
#else
inline constexpr char kExecutableSuffix[] = "";
#endif

}  // namespace glitchmill::testing

#include <windows.h>
// After windows.h:
#include <psapi.h>

#include "support/process_memory.h"

namespace glitchmill::testing {

std::uint64_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

}  // namespace glitchmill::testing

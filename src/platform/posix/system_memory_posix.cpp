#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/system_memory.h"

namespace glitchmill {

std::uint64_t AvailableMemory() {
  // Linux tells what it could free for us; elsewhere free pages are the best guess.
  std::ifstream meminfo("/proc/meminfo");
  for (std::string key; meminfo >> key;) {
    std::uint64_t kibibytes = 0;
    meminfo >> kibibytes;
    if (key == "MemAvailable:") return kibibytes * 1024;
    meminfo.ignore(256, '\n');
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0
             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
             : 0;
}

}  // namespace glitchmill

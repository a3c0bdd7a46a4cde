#include "support/open_files.h"

#include <filesystem>

namespace glitchmill::testing {

std::size_t OpenFileCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace glitchmill::testing

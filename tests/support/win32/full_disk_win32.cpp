#include "support/full_disk.h"

namespace glitchmill::testing {

std::string RunWithFullDiskAt(std::uint64_t, const std::function<std::string()>&) {
  return "no file size limit on Windows";
}

}  // namespace glitchmill::testing

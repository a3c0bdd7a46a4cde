#include "support/small_file_system.h"

namespace glitchmill::testing {

SmallFileSystem::SmallFileSystem(std::uint64_t) {
  whyNot_ = "this system has no small file system to mount for a test";
}

SmallFileSystem::~SmallFileSystem() = default;

}  // namespace glitchmill::testing

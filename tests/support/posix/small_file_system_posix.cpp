#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/small_file_system.h"

namespace glitchmill::testing {

SmallFileSystem::SmallFileSystem(std::uint64_t bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "glitchmill-fs-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    whyNot_ = std::string("no folder to mount on: ") + std::strerror(errno);
    return;
  }
  folder_ = name.data();
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    whyNot_ = std::string("a tmpfs cannot be mounted here (it needs root): ") + std::strerror(errno);
    return;
  }
  path_ = folder_;
}

SmallFileSystem::~SmallFileSystem() {
  if (!path_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace glitchmill::testing

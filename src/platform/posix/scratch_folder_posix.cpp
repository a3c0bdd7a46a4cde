#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/failure.h"
#include "platform/path_text.h"
#include "platform/scratch_folder.h"

namespace glitchmill {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code error;
  std::string pattern = Utf8FromPath(std::filesystem::temp_directory_path(error));
  if (error) pattern = "/tmp";
  pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name nobody else took.
  if (::mkdtemp(name.data()) == nullptr) {
    throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " +
                                       pattern.substr(0, pattern.rfind('/')) + ": " +
                                       std::strerror(errno));
  }
  path_ = name.data();
  owner_ = native::HoldScratchOwner(path_);
  RemoveAbandonedScratchFolders(path_, prefix);
}

namespace native {

// flock: the lock goes with the last descriptor, which the system closes when its holder dies.
std::intptr_t HoldScratchOwner(const std::string& folder) {
  const std::string file = folder + "/" + kScratchOwnerFile;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void LetGoScratchOwner(std::intptr_t owner) {
  if (owner >= 0) ::close(static_cast<int>(owner));
}

bool ScratchOwnerGone(const std::string& folder) {
  const std::string file = folder + "/" + kScratchOwnerFile;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // no owner file: not ours, or one still being made
  const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return gone;
}

}  // namespace native
}  // namespace glitchmill

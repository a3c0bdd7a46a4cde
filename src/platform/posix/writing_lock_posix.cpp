#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/writing_lock_native.h"

namespace glitchmill::native {

// flock, not fcntl: an fcntl lock drops when any descriptor of the file closes in this process.
LockAttempt TakeLockFile(const std::string& lockPath) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {};
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const bool refused = errno == EWOULDBLOCK;
      ::close(fd);
      return {kNoLock, refused};
    }
    // The holder before us removes the file before letting go: a lock on a file no longer at
    // that name locks nothing, so start again with the file that is there now.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      return {fd, false};
    }
    ::close(fd);
  }
  return {};
}

void ReleaseLockFile(LockHandle handle, const std::string& lockPath) noexcept {
  ::unlink(lockPath.c_str());
  ::close(static_cast<int>(handle));
}

}  // namespace glitchmill::native

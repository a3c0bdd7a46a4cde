#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_identity.h"
#include "platform/file_replacement.h"

namespace glitchmill {

FileReplacement::FileReplacement(const std::string& path, FailureOf failure)
    : path_(path), final_(LinkedFilePath(path)), failure_(std::move(failure)) {
  if (const std::string odd = NotARegularFile(final_); !odd.empty()) Fail(odd);
  // A file that could not be written in place is not replaced either: read-only stays
  // read-only. O_NONBLOCK: the check must never wait on what it opens.
  struct stat existing {};
  if (::stat(final_.c_str(), &existing) == 0) {
    const int probe = ::open(final_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) Fail(std::strerror(errno));
    ::close(probe);
  }
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = TemporaryNameBeside(final_, attempt);
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      pending_ = true;
      return;
    }
    if (errno != EEXIST || attempt == 16) Fail(std::strerror(errno));
  }
}

void FileReplacement::Commit() {
  if (!pending_) return;
  struct stat existing {};
  if (::stat(final_.c_str(), &existing) == 0) ::chmod(temporary_.c_str(), existing.st_mode & 07777);
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
    const int error = errno;
    Discard();
    Fail(std::strerror(error));
  }
  pending_ = false;
}

void FileReplacement::CommitRemakeable() {
  if (!pending_) return;
#ifdef RENAME_EXCHANGE
  struct stat existing {};
  if (::stat(final_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::chmod(temporary_.c_str(), existing.st_mode & 07777);
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_EXCHANGE) ==
        0) {
      // The temporary name holds the old file now.
      pending_ = false;
      ::unlink(temporary_.c_str());
      return;
    }
  }
#endif
  Commit();
}

bool FileReplacement::CommitWithoutReplacing() {
  if (!pending_) return true;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) == 0) {
    pending_ = false;
    return true;
  }
  if (errno == EEXIST) return false;
  // File systems without the flag take a new link, which never replaces either.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    const int error = errno;
    Discard();
    Fail(std::strerror(error));
  }
#endif
  if (::link(temporary_.c_str(), final_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    const int error = errno;
    Discard();
    Fail(std::strerror(error));
  }
  Discard();
  return true;
}

void FileReplacement::Discard() noexcept {
  if (!pending_) return;
  ::unlink(temporary_.c_str());
  pending_ = false;
}

}  // namespace glitchmill

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_operations.h"
#include "platform/io_failure.h"

namespace glitchmill {
namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and tells whether the system reported a failure while doing so.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Copies `length` bytes at `offset` of `in` to the same offset of `out`; on failure returns the
// errno that stopped it.
int CopyRange(int in, int out, off_t offset, off_t length) {
  const off_t end = offset + length;
#ifdef __linux__
  // In the kernel, without passing the bytes through this process.
  while (offset < end) {
    off_t from = offset;
    off_t to = offset;
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(end - offset, off_t{1} << 30));
    const ssize_t copied = ::copy_file_range(in, &from, out, &to, wanted, 0);
    if (copied > 0) {
      offset += copied;
      continue;
    }
    if (copied == 0) return 0;  // the source ended early: it shrank meanwhile
    if (errno == EINTR) continue;
    // Not supported between these files (another file system, an old kernel): copy by hand,
    // from wherever the kernel stopped.
    if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
    return errno;
  }
#endif
  const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyChunk);
  while (offset < end) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(end - offset, kCopyChunk));
    const ssize_t got = ::pread(in, buffer.get(), wanted, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(out, buffer.get() + done, static_cast<std::size_t>(got - done), offset + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (put == 0) return ENOSPC;
      done += put;
    }
    offset += got;
  }
  return 0;
}

// Copies the whole source, keeping its holes: only the parts that hold data are copied, and the
// copy is then given the source's size, so a sparse file stays sparse (a 1 TiB file of holes
// costs no disk). On failure returns the errno that stopped it.
int CopyContents(int in, int out, off_t size) {
  off_t position = 0;
  while (position < size) {
    off_t data = ::lseek(in, position, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      // No way to find holes here: every byte is data.
      data = position;
    }
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    if (hole <= data) hole = size;
    if (const int error = CopyRange(in, out, data, hole - data); error != 0) return error;
    position = hole;
  }
  return ::ftruncate(out, size) == 0 ? 0 : errno;
}

}  // namespace

void CopyFileReplacing(const std::string& from, const std::string& to) {
  const auto fail = [&](const char* reason) { throw CannotCopyFile(from, to, reason); };

  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(std::strerror(errno));
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) fail(std::strerror(errno));
  if (S_ISDIR(source.st_mode)) fail(std::strerror(EISDIR));

  // Opening the destination with O_TRUNC would empty the source itself when both names lead to
  // one file (the same path, a link, a symbolic link), so that case is refused first.
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    fail("The source and the destination are the same file");
  }

  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) fail(std::strerror(errno));
  int error = CopyContents(in.get(), out.get(), source.st_size);
  if (!out.Close() && error == 0) error = errno;
  if (error != 0) {
    // A partial copy must not pass for the whole file.
    ::unlink(to.c_str());
    fail(std::strerror(error));
  }
}

bool RemoveFile(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace glitchmill

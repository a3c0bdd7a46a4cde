#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/io_failure.h"

namespace glitchmill {
namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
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

// Copies the bytes from `start` to `end` of a source of `size` bytes, keeping its holes: only
// the parts that hold data are copied, so a sparse file stays sparse (a 1 TiB file of holes
// costs no disk) once the copy is given the source's size. On failure returns the errno that
// stopped it.
int CopyKeepingHoles(int in, int out, off_t start, off_t end) {
  off_t position = start;
  while (position < end) {
    off_t data = ::lseek(in, position, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      // No way to find holes here: every byte is data.
      data = position;
    }
    if (data >= end) break;
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > end || hole <= data) hole = end;
    if (const int error = CopyRange(in, out, data, hole - data); error != 0) return error;
    position = hole;
  }
  return 0;
}

// Copies the bytes from `start` to `end` through this process, handing each piece to `rewrite`
// first; a piece left as it was is copied like any other, holes kept. Returns the errno that
// stopped it; a failure of `rewrite` passes on.
int CopyRewriting(int in, int out, off_t start, off_t end, const ByteRewrite& rewrite) {
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk);
  for (off_t offset = start; offset < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(end - offset, kCopyChunk));
    std::size_t got = 0;
    while (got < wanted) {
      const ssize_t read = ::pread(in, buffer.get() + got, wanted - got, offset + off_t(got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) return errno;
      if (read == 0) break;
      got += static_cast<std::size_t>(read);
    }
    // A source that shrank meanwhile reads as zeros from its new end, as the copy will.
    std::fill(buffer.get() + got, buffer.get() + wanted, std::uint8_t{0});
    if (!rewrite(buffer.get(), wanted)) {
      if (const int error = CopyKeepingHoles(in, out, offset, offset + off_t(wanted)); error != 0)
        return error;
      offset += off_t(wanted);
      continue;
    }
    for (std::size_t done = 0; done < wanted;) {
      const ssize_t put = ::pwrite(out, buffer.get() + done, wanted - done, offset + off_t(done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return ENOSPC;
      done += static_cast<std::size_t>(put);
    }
    offset += off_t(wanted);
  }
  return 0;
}

// The checks and the opening that every copy starts with: the source open for reading, the
// copy's temporary file (beside the destination) open for writing and empty.
struct OpenedCopy {
  OpenedCopy(const std::string& from, const std::string& to)
      : replacement(
            to, [from, to](std::string_view reason) { return CannotCopyFile(from, to, reason); }) {}
  Descriptor in{-1};
  Descriptor out{-1};
  off_t size = 0;
  FileReplacement replacement;
};

// The source must be a regular file, opened without waiting (a FIFO would wait for a writer).
Descriptor OpenSource(const std::string& from, const std::string& to, struct stat& source) {
  const auto fail = [&](const char* reason) { throw CannotCopyFile(from, to, reason); };
  Descriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) fail(std::strerror(errno));
  if (::fstat(in.get(), &source) != 0) fail(std::strerror(errno));
  if (S_ISDIR(source.st_mode)) fail(std::strerror(EISDIR));
  if (!S_ISREG(source.st_mode)) fail("Not a regular file");
  // The destination replaced by the copy would take the source with it when both names lead to
  // one file (the same path, a link, a symbolic link), so that case is refused first.
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    fail("The source and the destination are the same file");
  }
  return in;
}

std::unique_ptr<OpenedCopy> OpenCopy(const std::string& from, const std::string& to) {
  struct stat source {};
  Descriptor in = OpenSource(from, to, source);
  auto files = std::make_unique<OpenedCopy>(from, to);
  files->in = std::move(in);
  files->size = source.st_size;
  const int out = ::open(files->replacement.TemporaryPath().c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) throw CannotCopyFile(from, to, std::strerror(errno));
  files->out = Descriptor(out);
  return files;
}

// Runs `copy` (which returns an errno or 0), gives the copy the source's size, closes it and puts
// it in the destination's place; a partial copy never takes that place.
template <typename Copy>
void FinishCopy(OpenedCopy& files, const std::string& from, const std::string& to, Copy copy) {
  int error = copy();
  if (error == 0 && ::ftruncate(files.out.get(), files.size) != 0) error = errno;
  if (!files.out.Close() && error == 0) error = errno;
  if (error != 0) throw CannotCopyFile(from, to, std::strerror(error));
  // A copy is made again from its source at will.
  files.replacement.CommitRemakeable();
}

}  // namespace

void CopyFileReplacing(const std::string& from, const std::string& to) {
  const auto files = OpenCopy(from, to);
  FinishCopy(*files, from, to,
             [&] { return CopyKeepingHoles(files->in.get(), files->out.get(), 0, files->size); });
}

void CopyFileInPlace(const std::string& from, const std::string& to) {
  struct stat source {};
  Descriptor in = OpenSource(from, to, source);
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  struct stat existing {};
  if (out.get() >= 0 && (::fstat(out.get(), &existing) != 0 || !S_ISREG(existing.st_mode) ||
                         existing.st_nlink != 1)) {
    out = Descriptor(-1);
  }
  if (out.get() < 0) {
    // A link (or anything else) in the copy's place goes, and a new file takes it.
    ::unlink(to.c_str());
    out = Descriptor(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    existing = {};
  }
  if (out.get() < 0) throw CannotCopyFile(from, to, std::strerror(errno));
  // Holes of the source are skipped, not written: what the file held there must go first.
  if (existing.st_size > 0 && ::lseek(in.get(), 0, SEEK_HOLE) < source.st_size &&
      ::ftruncate(out.get(), 0) != 0)
    throw CannotCopyFile(from, to, std::strerror(errno));
  int error = CopyKeepingHoles(in.get(), out.get(), 0, source.st_size);
  if (error == 0 && ::ftruncate(out.get(), source.st_size) != 0) error = errno;
  if (!out.Close() && error == 0) error = errno;
  if (error != 0) throw CannotCopyFile(from, to, std::strerror(error));
}

void CopyFileRewriting(const std::string& from, const std::string& to, std::int64_t first,
                       std::int64_t count, const ByteRewrite& rewrite) {
  const auto files = OpenCopy(from, to);
  const off_t start = std::clamp<off_t>(first, 0, files->size);
  const off_t end = std::clamp<off_t>(first + count, start, files->size);
  const int in = files->in.get();
  const int out = files->out.get();
  FinishCopy(*files, from, to, [&] {
    int error = CopyKeepingHoles(in, out, 0, start);
    if (error == 0) error = CopyRewriting(in, out, start, end, rewrite);
    if (error == 0) error = CopyKeepingHoles(in, out, end, files->size);
    return error;
  });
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

bool FolderExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(status.st_size),
                   static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                       status.st_mtim.tv_nsec};
}

}  // namespace glitchmill

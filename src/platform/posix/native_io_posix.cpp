#include <fcntl.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_identity.h"
#include "platform/io_failure.h"
#include "platform/native_io.h"

namespace glitchmill::native {
namespace {

int Fd(FileHandle file) { return static_cast<int>(file); }

const char* Reason() { return std::strerror(errno); }

// Retries calls that a signal interrupted before they did anything.
template <typename Call>
auto Retrying(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Why what is open on `fd` is no file of bytes; empty for a regular file.
const char* NotRegular(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISREG(status.st_mode)) return nullptr;
  return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
}

// Opens a regular file, never waiting on what it opens: O_NONBLOCK keeps a FIFO from holding
// the open until a writer comes (where nothing could stop it, not even Ctrl+C); a folder, a FIFO,
// a device or a socket is then refused, before any byte is read or written.
FileHandle OpenRegular(const std::string& path, int flags, bool creating) {
  const auto fail = [&](const char* reason) {
    throw creating ? CannotCreateFile(path, reason) : CannotOpenFile(path, reason);
  };
  if (const std::string odd = NotARegularFile(path); !odd.empty()) fail(odd.c_str());
  const int fd = Retrying(
      [&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); });
  if (fd < 0) fail(Reason());
  if (const char* reason = NotRegular(fd)) {
    ::close(fd);
    fail(reason);
  }
  return fd;
}

}  // namespace

FileHandle OpenExistingForReadWrite(const std::string& path) {
  return OpenRegular(path, O_RDWR, false);
}

FileHandle OpenExistingForReading(const std::string& path) {
  return OpenRegular(path, O_RDONLY, false);
}

FileHandle CreateEmpty(const std::string& path) {
  return OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC, true);
}

FileHandle OpenForAppend(const std::string& path) {
  return OpenRegular(path, O_WRONLY | O_APPEND, false);
}

std::int64_t FileSize(FileHandle file, const std::string& path) {
  struct stat status {};
  if (::fstat(Fd(file), &status) != 0) throw CannotReadFile(path, Reason());
  return static_cast<std::int64_t>(status.st_size);
}

std::size_t ReadAt(FileHandle file, std::uint8_t* buffer, std::size_t length, std::int64_t offset,
                   const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = Retrying([&] {
      return ::pread(Fd(file), buffer + done, length - done, static_cast<off_t>(offset + done));
    });
    if (got < 0) throw CannotReadFile(path, Reason());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void WriteAt(FileHandle file, const std::uint8_t* data, std::size_t length, std::int64_t offset,
             const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t put = Retrying([&] {
      return ::pwrite(Fd(file), data + done, length - done, static_cast<off_t>(offset + done));
    });
    if (put < 0) throw CannotWriteFile(path, Reason());
    if (put == 0) throw CannotWriteFile(path, std::strerror(ENOSPC));
    done += static_cast<std::size_t>(put);
  }
}

void ReserveSpace(FileHandle file, std::int64_t offset, std::int64_t length,
                  const std::string& path) {
#ifdef __linux__
  if (length <= 0) return;
  // Not posix_fallocate: where the file system lacks the call, its emulation writes bytes.
  if (::fallocate(Fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(length)) == 0) {
    return;
  }
  // A file system without the call reserves nothing; writing then reports for itself.
  if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
    throw CannotWriteFile(path, Reason());
#else
  (void)file;
  (void)offset;
  (void)length;
  (void)path;
#endif
}

void Append(FileHandle file, const char* data, std::size_t length, const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t put = Retrying([&] { return ::write(Fd(file), data + done, length - done); });
    if (put < 0) throw CannotWriteFile(path, Reason());
    if (put == 0) throw CannotWriteFile(path, std::strerror(ENOSPC));
    done += static_cast<std::size_t>(put);
  }
}

bool CloseFile(FileHandle file) noexcept {
  // POSIX leaves the descriptor closed even when close() reports EINTR; never retry it.
  return ::close(Fd(file)) == 0;
}

}  // namespace glitchmill::native

#include "platform/posix/run_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/posix/run_children.h"

namespace glitchmill::posix {
namespace {

// What the guard is told: a group to hold or to let go, in one write (pipes keep small writes
// whole, so runs on several threads never mix theirs).
struct Message {
  std::int32_t hold;  // 1: hold, 0: let go
  std::int32_t group;
};

// The most groups held at once: far more runs than run at once.
constexpr int kMostGroups = 4096;

[[noreturn]] void Guard(int told) {
  // Nothing of ours stays open in the guard (a run's output pipe would never end): what it is told
  // comes on descriptor 0 from here.
  if (told != 0) {
    ::dup2(told, 0);
  }
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 1u, ~0u, 0u) != 0)
#endif
  {
    for (int fd = 1; fd < 65536; ++fd) ::close(fd);
  }
  told = 0;
  // Interrupts aimed at our terminal's group are ours to handle, not the guard's.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGTERM, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  // Only system calls from here: the process was forked from one with other threads.
  pid_t groups[kMostGroups];
  int held = 0;
  for (;;) {
    Message message{};
    const ssize_t got = ::read(told, &message, sizeof message);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof message)) break;  // we have ended
    if (message.hold != 0) {
      if (held < kMostGroups) groups[held++] = message.group;
      continue;
    }
    for (int i = 0; i < held; ++i) {
      if (groups[i] != message.group) continue;
      groups[i] = groups[--held];
      break;
    }
  }
  for (int i = 0; i < held; ++i) ::kill(-groups[i], SIGKILL);
  ::_exit(0);
}

class GuardProcess {
 public:
  void Tell(bool hold, pid_t group) {
    const std::lock_guard lock(mutex_);
    if (write_ < 0 && !Start()) return;
    const Message message{hold ? 1 : 0, static_cast<std::int32_t>(group)};
    ssize_t written;
    do {
      written = ::write(write_, &message, sizeof message);
    } while (written < 0 && errno == EINTR);
  }

 private:
  bool Start() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    RunChildren& children = OwnChildren();
    // Listed before anyone else can see it: the ending of leftovers leaves it alone.
    const std::lock_guard listing(children.lock);
    const pid_t guard = ::fork();
    if (guard == 0) {
      ::close(ends[1]);
      Guard(ends[0]);
    }
    ::close(ends[0]);
    if (guard < 0) {
      ::close(ends[1]);
      return false;
    }
    children.waitedFor.insert(guard);
    write_ = ends[1];
    return true;
  }

  std::mutex mutex_;
  int write_ = -1;  // never closed: its closing at our end is what the guard waits for
};

GuardProcess& TheGuard() {
  // Never destroyed: the pipe must stay open until the process itself ends.
  static GuardProcess* guard = new GuardProcess;
  return *guard;
}

}  // namespace

void GuardGroup(pid_t group) { TheGuard().Tell(true, group); }

void ReleaseGroup(pid_t group) { TheGuard().Tell(false, group); }

}  // namespace glitchmill::posix

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/interrupt.h"

namespace glitchmill {
namespace {

CancelFlag interrupted;
int signalled[2] = {-1, -1};

// Writing to a pipe is what a signal handler may do; the thread below raises the flag, which
// wakes whatever waits on it.
extern "C" void PassSignalOn(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalled[1], &byte, 1);
  errno = saved;
}

void RaiseOnSignals() {
  char byte = 0;
  for (;;) {
    const ssize_t got = ::read(signalled[0], &byte, 1);
    if (got == 1) {
      interrupted.Raise();
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

const CancelFlag& CancelOnInterrupt() {
  static const bool installed = [] {
    if (::pipe2(signalled, O_CLOEXEC) != 0) return false;
    // A full pipe drops the byte: the flag is raised by then anyway.
    ::fcntl(signalled[1], F_SETFL, O_NONBLOCK);
    std::thread(RaiseOnSignals).detach();
    struct sigaction action {};
    action.sa_handler = PassSignalOn;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the work as Ctrl+C and SIGTERM do.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return true;
  }();
  (void)installed;
  return interrupted;
}

}  // namespace glitchmill

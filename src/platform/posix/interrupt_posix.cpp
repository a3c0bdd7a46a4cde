#include <signal.h>

#include "platform/interrupt.h"

namespace glitchmill {
namespace {

CancelFlag interrupted;

// Raising the flag is one lock-free atomic store, which a signal handler may do.
extern "C" void RaiseInterrupted(int) { interrupted.Raise(); }

}  // namespace

const CancelFlag& CancelOnInterrupt() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = RaiseInterrupted;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
  }();
  (void)installed;
  return interrupted;
}

}  // namespace glitchmill

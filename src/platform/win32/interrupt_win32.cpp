#include <windows.h>

#include "platform/interrupt.h"

namespace glitchmill {
namespace {

CancelFlag interrupted;

BOOL WINAPI RaiseInterrupted(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    interrupted.Raise();
    return TRUE;  // handled: the process goes on and ends its work itself
  }
  return FALSE;
}

}  // namespace

const CancelFlag& CancelOnInterrupt() {
  static const bool installed = SetConsoleCtrlHandler(RaiseInterrupted, TRUE) != 0;
  (void)installed;
  return interrupted;
}

}  // namespace glitchmill

#include <windows.h>

#include "platform/terminal.h"

namespace glitchmill {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace glitchmill

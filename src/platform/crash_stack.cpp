#include "platform/crash_stack.h"

#include <cstdio>

namespace glitchmill {

std::string StackFrame::Text() const {
  if (!Function.empty()) return Function;
  if (Module.empty()) return "??";
  char offset[24];
  std::snprintf(offset, sizeof offset, "+0x%llx", static_cast<unsigned long long>(Offset));
  return Module + offset;
}

}  // namespace glitchmill

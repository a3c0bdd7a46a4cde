#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace glitchmill::testing {

// Whether these tests run under Wine, which differs from Windows in a few things a test can
// only check on Windows itself.
inline bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace glitchmill::testing

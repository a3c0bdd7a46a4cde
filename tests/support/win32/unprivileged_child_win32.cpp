#include <windows.h>

#include <exception>

#include "platform/path_text.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"

namespace glitchmill::testing {

// The read-only attribute binds administrators too, so the check needs no other account here.
std::string RunUnprivileged(const std::function<std::string()>& check) {
  try {
    return check();
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
}

bool ReadOnlyBinds() {
  static const bool binds = [] {
    TemporaryFolder folder;
    const std::string probe = folder.File("probe");
    WriteBytes(probe, {1});
    MakeReadOnly(probe);
    const HANDLE handle = CreateFileW(PathFromUtf8(probe).c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return true;
    CloseHandle(handle);
    return false;
  }();
  return binds;
}

}  // namespace glitchmill::testing

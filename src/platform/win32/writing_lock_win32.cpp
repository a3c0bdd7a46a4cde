#include "platform/win32/windows_text.h"
#include "platform/writing_lock_native.h"

namespace glitchmill::native {

// Opened with no sharing: a second opener is refused with a sharing violation for as long as the
// handle lives, and the system removes the file when it closes, even when the process dies.
LockAttempt TakeLockFile(const std::string& lockPath) {
  const HANDLE handle =
      CreateFileW(win32::Wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return {reinterpret_cast<LockHandle>(handle), false};
  const DWORD error = GetLastError();
  return {kNoLock, error == ERROR_SHARING_VIOLATION};
}

void ReleaseLockFile(LockHandle handle, const std::string&) noexcept {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace glitchmill::native

#pragma once

#include <cstdint>
#include <string>

// The system's side of WritingLock: one lock file, taken without waiting.
namespace glitchmill::native {

using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

struct LockAttempt {
  LockHandle Handle = kNoLock;  // kNoLock: not locked (refused, or no lock file could be made)
  bool Refused = false;         // another holder has it
};

LockAttempt TakeLockFile(const std::string& lockPath);
// Removes the lock file and lets the lock go.
void ReleaseLockFile(LockHandle handle, const std::string& lockPath) noexcept;

}  // namespace glitchmill::native

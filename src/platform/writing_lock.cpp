#include "platform/writing_lock.h"

#include <map>
#include <mutex>

#include "platform/file_identity.h"
#include "platform/io_failure.h"
#include "platform/path_parts.h"
#include "platform/writing_lock_native.h"

namespace glitchmill {
namespace {

struct HeldLock {
  native::LockHandle handle;
  int holders;
};

// The locks this process holds, by lock file: the system's locks do not nest inside one
// process, these do.
std::mutex heldMutex;
std::map<std::string, HeldLock>& Held() {
  static std::map<std::string, HeldLock> held;
  return held;
}

}  // namespace

std::string WritingLockPath(const std::string& path) {
  const std::string file = LinkedFilePath(path);
  return FolderPart(file) + "." + NamePart(file) + ".glitchmill-lock";
}

WritingLock::WritingLock(const std::string& path) {
  std::string lockPath = WritingLockPath(path);
  const std::lock_guard guard(heldMutex);
  if (auto held = Held().find(lockPath); held != Held().end()) {
    ++held->second.holders;
    lockPath_ = std::move(lockPath);
    return;
  }
  const native::LockAttempt attempt = native::TakeLockFile(lockPath);
  if (attempt.Refused) throw CannotWriteFile(path, kWrittenByAnotherRun);
  if (attempt.Handle == native::kNoLock) return;
  Held().emplace(lockPath, HeldLock{attempt.Handle, 1});
  lockPath_ = std::move(lockPath);
}

WritingLock::~WritingLock() {
  if (lockPath_.empty()) return;
  const std::lock_guard guard(heldMutex);
  const auto held = Held().find(lockPath_);
  if (held == Held().end() || --held->second.holders > 0) return;
  native::ReleaseLockFile(held->second.handle, lockPath_);
  Held().erase(held);
}

}  // namespace glitchmill

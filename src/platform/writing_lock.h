#pragma once

#include <string>

namespace glitchmill {

// Keeps two Glitchmill runs (two command lines, or a command line and the window) from writing
// one file at the same time, which would mix their bytes while each claims success. The lock is
// a file beside the file written (".NAME.glitchmill-lock"), held locked while the lock lives and
// removed when it goes: a lock on the written file itself would not survive the file being
// replaced by a rename. Taken again inside the process that holds it, it is shared, so that a
// batch and the runs it is made of can each take it.
//
// Where no lock file can be made (a folder this process may not write), nothing is locked: no
// other run could replace a file there either.
class WritingLock {
 public:
  // Takes the lock of the file `path` leads to; a Failure naming `path` when another run holds
  // it.
  explicit WritingLock(const std::string& path);
  ~WritingLock();
  WritingLock(const WritingLock&) = delete;
  WritingLock& operator=(const WritingLock&) = delete;

 private:
  std::string lockPath_;  // empty when nothing was locked
};

// The lock file of the file `path` leads to.
std::string WritingLockPath(const std::string& path);

// The reason a refused lock gives.
inline constexpr char kWrittenByAnotherRun[] = "Another Glitchmill run is writing this file";

}  // namespace glitchmill

#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/program_run.h"
#include "platform/watched_output.h"

// How a run's program is started on Windows, shared by the plain wait and the debugged one.
namespace glitchmill::win32 {

// Closes a handle however the run ends.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// Reads the program's output on a thread of its own, blocked in ReadFile, so that the run's
// thread waits for the program and the cancel together and nothing waits on a tick. It ends when
// every writer has closed the pipe, or when told to stop.
class OutputReader {
 public:
  OutputReader(HANDLE pipe, WatchedOutput& watched);
  ~OutputReader() { Stop(0); }
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  // Waits up to `wait` milliseconds for the last writer to close the pipe, then stops reading.
  void Stop(DWORD wait);

 private:
  static DWORD WINAPI Read(void* self);

  HANDLE pipe_;
  WatchedOutput& watched_;
  std::atomic<bool> stop_{false};
  bool stopped_ = false;
  OwnedHandle thread_;
};

// A started program, in a job of its own where the system allows one.
struct StartedProgram {
  OwnedHandle output;  // the read end of its output and error
  OwnedHandle process;
  OwnedHandle job;
  bool inJob = false;
};

// Starts the program with no input and its output into a fresh pipe, with the request's variables
// in its environment, suspended until its job holds it. Debugged: this thread is the debugger of
// it and of every process it starts, and gets their debug events. Empty, or why it could not be
// started.
std::string StartInJob(const ProgramRunRequest& request, StartedProgram& started, bool debugged);

}  // namespace glitchmill::win32

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cancel_flag.h"
#include "platform/stack_reading.h"

namespace glitchmill {

// One run of a program that is waited for, as a test of a damaged file needs it.
struct ProgramRunRequest {
  std::string Program;
  // The parameters as one text, split as Windows programs split their command line.
  std::string Parameters;
  // The folder it runs in; empty: this process's own.
  std::string WorkingFolder;
  // How long it may run; none: until it ends or the run is cancelled.
  std::optional<std::chrono::milliseconds> Timeout;
  // A text to look for in its standard output and error; empty: the output is read and dropped.
  std::string WatchedText;
  // How many of the last bytes of its output to keep in the result (a report at its end).
  std::size_t KeptOutput = 0;
  // Variables set in its environment over this process's own (NAME, value).
  std::vector<std::pair<std::string, std::string>> Environment;
  // Read the stack where it crashes (in any process it started) or, at the timeout, where it
  // hangs: the program runs traced, as under a debugger, at the cost of a stop per crash.
  bool ReadStacks = false;
};

enum class ProgramEnding {
  Exited,      // it ended by itself; Code is its exit code
  Crashed,     // a signal it did not get from us (POSIX) or an exception code of 0xC0000000 and up
               // (Windows) ended it; Code is the signal or the code
  TimedOut,    // still running after the timeout, then ended with everything it started
  Cancelled,   // the cancel flag was raised, then it was ended with everything it started
  NotStarted,  // it could not be started; Failure says why
};

struct ProgramResult {
  ProgramEnding Ending = ProgramEnding::NotStarted;
  std::uint32_t Code = 0;
  bool OutputContained = false;  // WatchedText appeared in its output
  std::string Output;            // its last KeptOutput bytes of output
  std::string Failure;
  // With ReadStacks: where it crashed (a process of the run that died of the signal the stack was
  // read at) or hung; nothing read when it did neither or the stack could not be read.
  StackReading Stack;
  // With ReadStacks: why no stack can be read on this machine at all (tracing refused); the run
  // itself went on untraced.
  std::string StacksUnavailable;
};

// Starts the program directly (no shell), with no input and its output read as it comes, so
// that a chatty program never blocks; waits for it to end, for the timeout or for `cancel`.
// Everything it started runs in one group of its own (a process group on POSIX, a job object on
// Windows) that is ended once the program has ended, so nothing it started outlives the run.
ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel = nullptr);

// Leaves the result's stack only where it belongs to how the run ended: a crash's to a crash (of
// the program or of a process it started, whatever the program then said), a hang's to a hang.
void KeepStackOfEnding(ProgramResult& result);

}  // namespace glitchmill

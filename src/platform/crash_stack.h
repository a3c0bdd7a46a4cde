#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cancel_flag.h"
#include "platform/program_run.h"

namespace glitchmill {

// One frame of a stack as a debugger read it.
struct StackFrame {
  std::string Function;      // empty where the module has no symbol for the address
  std::string Module;        // the name of the file the code lies in; empty when unknown
  std::uint64_t Offset = 0;  // the address's offset in Module's file

  // "ReadHeader", or "parser+0x1176" without a symbol, or "??".
  std::string Text() const;
};

// A run of a program under a debugger, stopped where it crashed.
struct DebuggedRun {
  // How the program ended under the debugger; NotStarted when it could not be run there.
  ProgramEnding Ending = ProgramEnding::NotStarted;
  std::uint32_t Code = 0;
  // The crashing thread's frames, innermost first, or where it hung (TimedOut; on Windows its
  // main thread); empty when it did neither or they could not be read. On Windows a crash has
  // one frame, the faulting address.
  std::vector<StackFrame> Frames;
  // The last of the program's output, where a sanitizer's report is.
  std::string Output;
  // Why no stack can be read on this machine at all (no gdb, tracing refused); empty when it can.
  std::string Unavailable;
};

// Runs the program of `request` once more under a debugger (gdb on POSIX, the debug API on
// Windows) until it ends, crashes or hangs (then it is ended like any run), and reads the stack
// of the thread that crashed, or where a program that hangs was at the timeout.
DebuggedRun RunUnderDebugger(const ProgramRunRequest& request, const CancelFlag* cancel);

#ifndef _WIN32
// The parts of gdb's batch output that RunUnderDebugger reads: what stopped or ended the program,
// the backtrace and the mappings that give frames without a symbol their module and offset.
DebuggedRun ReadGdbOutput(std::string_view output);
#endif

}  // namespace glitchmill

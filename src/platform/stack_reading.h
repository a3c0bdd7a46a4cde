#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glitchmill {

// One frame of a stack as read from a stopped program.
struct StackFrame {
  std::string Function;      // empty where the module has no symbol for the address
  std::string Module;        // the name of the file the code lies in; empty when unknown
  std::uint64_t Offset = 0;  // the instruction's offset in Module's file
  // The offset of the first instruction of the function it lies in, from a symbol or from the
  // unwind data (which stripping keeps); none when neither covers it.
  std::optional<std::uint64_t> FunctionStart;

  // The function, one name however far into it the frame is: "ReadHeader", or "parser+0x1150"
  // (the function's start) without a symbol, "parser+0x1176" without unwind data either, or "??".
  std::string Text() const;
  // The instruction itself: "ReadHeader+0x26", "parser+0x1176".
  std::string InstructionText() const;
};

// How far a stack is read from its innermost frame: enough to get past a runtime's frames to a
// program's own and to see how it was called, bounded for a stack overflow's thousands.
inline constexpr std::size_t kReadFrames = 32;

// What a fault's signal or exception says of the memory access that made it.
enum class FaultAccess { Unknown, Read, Write, Execute };

// "read", "write", "execute", "" for Unknown; and back (nullopt for any other text).
const char* FaultAccessName(FaultAccess access);
std::optional<FaultAccess> FaultAccessNamed(const std::string& name);

// What was read of a run's stack: where it crashed, at the stop that delivered the fatal signal or
// exception, or where it hung at the timeout.
struct StackReading {
  // Innermost first, at most kReadFrames. For a hang, the frames two samples of its busiest thread
  // had in common.
  std::vector<StackFrame> Frames;
  // The signal or exception code the frames were read at; 0 for a hang.
  std::uint32_t Code = 0;
  // The address the faulting access went to, where the signal or exception says it.
  std::optional<std::uint64_t> FaultAddress;
  FaultAccess Access = FaultAccess::Unknown;
  // The faulting access went just past the stack: a stack overflow, whose innermost instruction
  // is wherever the guard page was first touched, so only its functions say where it is.
  bool StackOverflow = false;
  // The frames were read from a process the program started rather than the program itself (a
  // wrapper script's child).
  bool FromChildProcess = false;

  bool Read() const { return !Frames.empty(); }
};

// The frames two samples of one thread share, from the outermost in: where a hang keeps coming
// back to.
std::vector<StackFrame> CommonFrames(const std::vector<StackFrame>& first,
                                     const std::vector<StackFrame>& second);

}  // namespace glitchmill

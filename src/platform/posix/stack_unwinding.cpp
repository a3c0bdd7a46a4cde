#include "platform/posix/stack_unwinding.h"

#include <libunwind-ptrace.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/path_parts.h"
#include "platform/posix/module_symbols.h"

namespace glitchmill::posix {
namespace {

// A file mapped into the program, from its maps.
struct Mapping {
  std::uint64_t Start = 0, End = 0, FileOffset = 0;
  std::string Identity;  // device and inode
  std::string Path;
};

std::vector<Mapping> MappedFiles(pid_t thread) {
  std::vector<Mapping> mappings;
  std::ifstream maps("/proc/" + std::to_string(thread) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    unsigned long long start = 0, end = 0, offset = 0, inode = 0;
    char device[32] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %*s %llx %31s %llu %n", &start, &end, &offset, device,
                    &inode, &pathAt) < 5 ||
        inode == 0 || pathAt <= 0 || line[static_cast<std::size_t>(pathAt)] != '/')
      continue;
    mappings.push_back({start, end, offset, std::string(device) + ":" + std::to_string(inode),
                        line.substr(static_cast<std::size_t>(pathAt))});
  }
  return mappings;
}

const Mapping* MappingAt(const std::vector<Mapping>& mappings, std::uint64_t address) {
  for (const Mapping& mapping : mappings)
    if (address >= mapping.Start && address < mapping.End) return &mapping;
  return nullptr;
}

// A frame at `address` (the instruction, or for a caller the one before its return address),
// whose function the unwind data says starts at `functionStart` (0: unknown).
StackFrame FrameAt(const std::vector<Mapping>& mappings, std::uint64_t address,
                   std::uint64_t functionStart) {
  StackFrame frame;
  const Mapping* mapping = MappingAt(mappings, address);
  if (mapping == nullptr) return frame;
  frame.Module = std::string(NamePart(mapping->Path));
  frame.Offset = address - mapping->Start + mapping->FileOffset;
  if (functionStart != 0 && functionStart <= address)
    frame.FunctionStart = frame.Offset - (address - functionStart);
  if (const auto symbol = FunctionAt(mapping->Path, mapping->Identity, frame.Offset)) {
    frame.Function = symbol->Name;
    frame.FunctionStart = symbol->Start;
  }
  return frame;
}

struct AddressSpaceDeleter {
  void operator()(unw_addr_space* space) const { unw_destroy_addr_space(space); }
};
struct TraceContextDeleter {
  void operator()(void* context) const { _UPT_destroy(context); }
};

}  // namespace

std::vector<StackFrame> ReadThreadStack(pid_t thread) {
  std::vector<StackFrame> frames;
  const std::unique_ptr<unw_addr_space, AddressSpaceDeleter> space(
      unw_create_addr_space(&_UPT_accessors, 0));
  if (!space) return frames;
  const std::unique_ptr<void, TraceContextDeleter> context(_UPT_create(thread));
  if (!context) return frames;
  unw_cursor_t cursor;
  if (unw_init_remote(&cursor, space.get(), context.get()) != 0) return frames;
  const std::vector<Mapping> mappings = MappedFiles(thread);
  bool afterSignal = true;  // the innermost frame is where it stopped, not a return address
  while (frames.size() < kReadFrames) {
    unw_word_t ip = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
    // A caller's frame is the call, the instruction before the one it returns to.
    const std::uint64_t address = afterSignal ? ip : ip - 1;
    unw_proc_info_t info{};
    const std::uint64_t start =
        unw_get_proc_info(&cursor, &info) == 0 ? static_cast<std::uint64_t>(info.start_ip) : 0;
    frames.push_back(FrameAt(mappings, address, start));
    afterSignal = unw_is_signal_frame(&cursor) > 0;
    if (unw_step(&cursor) <= 0) break;
  }
  return frames;
}

}  // namespace glitchmill::posix

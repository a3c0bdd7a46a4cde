#include <chrono>
#include <csignal>
#include <sstream>

#include "platform/crash_stack.h"
#include "platform/path_parts.h"
#include "platform/processes.h"

namespace glitchmill {
namespace {

// gdb's whole output is small; a chatty program's own output before it is not needed whole.
constexpr std::size_t kKeptOutput = std::size_t{1} << 18;
constexpr std::chrono::milliseconds kInterruptGrace{10000};

struct Mapping {
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  std::uint64_t FileOffset = 0;
  std::string Module;
};

std::uint64_t Hex(std::string_view text) {
  if (text.starts_with("0x")) text.remove_prefix(2);
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

int SignalNumber(std::string_view name) {
  static const std::pair<const char*, int> kSignals[] = {
      {"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS},   {"SIGFPE", SIGFPE},
      {"SIGILL", SIGILL},   {"SIGTRAP", SIGTRAP}, {"SIGSYS", SIGSYS},   {"SIGKILL", SIGKILL},
      {"SIGTERM", SIGTERM}, {"SIGPIPE", SIGPIPE}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ},
      {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGHUP", SIGHUP},
      {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT}};
  for (const auto& [signalName, number] : kSignals)
    if (name == signalName) return number;
  return 0;
}

// "0x555555554000 0x555555555000 0x1000 0x0 r--p /path/prog" (older gdb: no permissions).
bool ReadMapping(const std::string& line, Mapping& mapping) {
  std::istringstream words(line);
  std::string start, end, size, offset;
  if (!(words >> start >> end >> size >> offset) || !start.starts_with("0x")) return false;
  std::string rest;
  std::getline(words, rest);
  rest.erase(0, rest.find_first_not_of(' '));
  // Permissions such as "r-xp" come first where gdb shows them.
  if (rest.size() >= 4 && rest.find_first_not_of("rwxps-") >= 4) {
    rest.erase(0, 4);
    rest.erase(0, rest.find_first_not_of(' '));
  }
  mapping = {Hex(start), Hex(end), Hex(offset), std::string(NamePart(rest))};
  return true;
}

// "#3  0x00005555555551a6 in (anonymous namespace)::Crash () at f.cpp:3",
// "#0  __pthread_kill_implementation (threadid=...) at ./nptl/pthread_kill.c:44",
// "#3  0x0000555555555176 in ?? ()", "#1  0x00007ffff7df0d90 in ?? () from /lib/.../libc.so.6".
bool ReadFrame(std::string_view line, StackFrame& frame, std::uint64_t& address) {
  if (!line.starts_with("#")) return false;
  std::size_t at = line.find_first_not_of("0123456789", 1);
  if (at == 1 || at == std::string_view::npos) return false;
  line.remove_prefix(at);
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  address = 0;
  if (line.starts_with("0x")) {
    const std::size_t in = line.find(" in ");
    if (in == std::string_view::npos) return false;
    address = Hex(line.substr(0, in));
    line.remove_prefix(in + 4);
  }
  // The name ends at the first " (" outside template brackets: its arguments follow.
  int depth = 0;
  std::size_t end = 0;
  for (; end < line.size(); ++end) {
    if (line[end] == '<') ++depth;
    if (line[end] == '>' && depth > 0) --depth;
    if (depth == 0 && line.substr(end, 2) == " (") break;
  }
  const std::string_view name = line.substr(0, end);
  frame = StackFrame{};
  if (name != "??") frame.Function = std::string(name);
  if (const std::size_t from = line.rfind(" from "); from != std::string_view::npos)
    frame.Module = std::string(NamePart(line.substr(from + 6)));
  return true;
}

}  // namespace

DebuggedRun ReadGdbOutput(std::string_view output) {
  DebuggedRun run;
  std::vector<Mapping> mappings;
  std::vector<std::pair<StackFrame, std::uint64_t>> frames;
  std::istringstream lines{std::string(output)};
  for (std::string line; std::getline(lines, line);) {
    if (const auto signal = line.find("Program received signal ");
        signal != std::string::npos || line.starts_with("Program terminated with signal ")) {
      const std::size_t name = line.find("SIG");
      run.Ending = ProgramEnding::Crashed;
      run.Code = static_cast<std::uint32_t>(
          SignalNumber(std::string_view(line).substr(name, line.find_first_of(",.", name) - name)));
    } else if (line.starts_with("[Inferior ") &&
               line.find(" exited normally]") != std::string::npos) {
      run.Ending = ProgramEnding::Exited;
      run.Code = 0;
    } else if (line.starts_with("[Inferior ") &&
               line.find(" exited with code ") != std::string::npos) {
      run.Ending = ProgramEnding::Exited;
      // gdb gives the code in octal.
      run.Code = static_cast<std::uint32_t>(
          std::stoul(line.substr(line.find(" exited with code ") + 18), nullptr, 8));
    } else {
      Mapping mapping;
      StackFrame frame;
      std::uint64_t address = 0;
      if (ReadMapping(line, mapping)) {
        mappings.push_back(mapping);
      } else if (ReadFrame(line, frame, address)) {
        frames.emplace_back(frame, address);
      }
    }
  }
  if (run.Ending != ProgramEnding::Crashed) return run;
  for (auto& [frame, address] : frames) {
    for (const Mapping& mapping : mappings) {
      if (address == 0 || address < mapping.Start || address >= mapping.End) continue;
      if (frame.Module.empty()) frame.Module = mapping.Module;
      frame.Offset = address - mapping.Start + mapping.FileOffset;
      break;
    }
    run.Frames.push_back(frame);
  }
  return run;
}

DebuggedRun RunUnderDebugger(const ProgramRunRequest& request, const CancelFlag* cancel) {
  DebuggedRun run;
  const std::string gdb = ResolveProgramPath("gdb");
  if (gdb.find('/') == std::string::npos) {
    run.Unavailable = "gdb is not installed";
    return run;
  }
  ProgramRunRequest debugged = request;
  debugged.Program = gdb;
  // The program starts without a shell, so nothing in its line is a shell's to read.
  debugged.Parameters =
      "-batch -nx -q -ex \"set startup-with-shell off\" -ex \"set pagination off\" -ex run -ex bt "
      "-ex \"info proc mappings\" --args \"" +
      request.Program + "\" " + request.Parameters;
  debugged.WatchedText.clear();
  debugged.KeptOutput = kKeptOutput;
  // At the timeout gdb is interrupted, which stops the program where it hangs and lets the
  // commands that follow "run" read its stack.
  debugged.InterruptGrace = kInterruptGrace;
  const ProgramResult result = RunProgram(debugged, cancel);
  if (result.Ending == ProgramEnding::NotStarted) {
    run.Unavailable = "gdb cannot be started: " + result.Failure;
    return run;
  }
  run = ReadGdbOutput(result.Output);
  run.Output = result.Output;
  if (result.Ending == ProgramEnding::TimedOut) {
    // The frames gdb read once it was interrupted are where the program hung.
    if (run.Ending != ProgramEnding::Crashed || run.Code != SIGINT) run.Frames.clear();
    run.Ending = ProgramEnding::TimedOut;
    run.Code = 0;
  } else if (result.Ending == ProgramEnding::Cancelled) {
    run.Ending = result.Ending;
    run.Frames.clear();
  } else if (run.Ending == ProgramEnding::NotStarted &&
             (result.Output.find("ptrace") != std::string::npos ||
              result.Output.find("Operation not permitted") != std::string::npos)) {
    run.Unavailable = "tracing a program is not permitted here (ptrace)";
  }
  return run;
}

}  // namespace glitchmill

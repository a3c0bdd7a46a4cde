#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_run.h"
#include "platform/watched_output.h"

// How a run's program is started on POSIX, shared by the plain wait and the traced one.
namespace glitchmill::posix {

// A pipe whose ends close however the run ends.
struct OwnedPipe {
  OwnedPipe();
  ~OwnedPipe();
  OwnedPipe(const OwnedPipe&) = delete;
  OwnedPipe& operator=(const OwnedPipe&) = delete;
  bool Made() const { return ends[0] >= 0; }
  void CloseRead();
  void CloseWrite();
  int ends[2];
};

// The program's name and its parameters split as Windows programs split them, and the environment
// with the request's variables over this process's, as execve takes them: made before the program
// starts, since between vfork and exec the child may only make system calls.
class ProgramLaunch {
 public:
  explicit ProgramLaunch(const ProgramRunRequest& request);
  char* const* Argv() const { return const_cast<char* const*>(argv_.data()); }
  char* const* Envp() const { return const_cast<char* const*>(envp_.data()); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> variables_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

struct StartedProgram {
  pid_t Pid = 0;       // 0: not started, Failure says why (an errno)
  int Failure = 0;
  int TraceRefused = 0;  // asked to be traced, the program runs untraced: why (an errno)
};

// A descriptor of ours the program gets at a fixed number (a fork server's pipes). `From` must
// not be any `At` of the same start.
struct FixedDescriptor {
  int From;
  int At;
};

// Starts the program in a process group of its own, with no input, its output and errors into
// `output`, in `folder` (null: this process's own), ended should this process be killed outright.
// Traced: it stops at its exec for this thread, its tracer, before running a single instruction
// of its own. It is listed among the children waited for (see run_children.h) until StrikeOff.
StartedProgram StartProgram(const ProgramLaunch& launch, int output, const char* folder,
                            bool traced, std::span<const FixedDescriptor> fixed = {});
void StrikeOff(pid_t reaped);

enum class OutputState { Open, Empty, Closed };

// Reads once from the output: Closed once every writer has closed it, Empty when a pipe that
// does not block holds nothing now.
OutputState ReadOutput(int output, WatchedOutput& watched);

// Reads what is left in the pipe without waiting for writers the program left behind.
void DrainOutput(int output, WatchedOutput& watched);

// The program's result from how the wait ended: its status when it ended by itself.
ProgramResult ResultOf(int status, const std::optional<ProgramEnding>& limit,
                       const std::string& failure, const WatchedOutput& watched);

}  // namespace glitchmill::posix

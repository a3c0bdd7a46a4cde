#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glitchmill {

struct RunningProcess {
  std::int64_t Id = 0;
  // The executable: its full path where the system tells it, else its file name.
  std::string Executable;
  // What it was started with after the program itself, where the system tells it (not on
  // Windows): a script's interpreter shows the script's path here.
  std::vector<std::string> Arguments;
};

// Every process this user can see. Empty when the system offers no list.
std::vector<RunningProcess> ListRunningProcesses();
std::int64_t CurrentProcessId();
// Ends one process at once (exit code 0 where the system lets the caller choose). False when the
// id names no single process (0 or below), the system refused or the process was gone; nothing
// waits for it to end.
bool TerminateProcessById(std::int64_t id);

// Starts `program` with `parameters` split into arguments the way Windows programs split their
// command line, without any shell. Nothing waits for it, and it never stays behind as a zombie.
// False when it could not be started.
bool LaunchProgram(const std::string& program, std::string_view parameters);
// The program a run starts, as a path that means the same in any folder it runs in: a path with
// a folder in it is made absolute against this process's current folder; a bare name is looked up
// the way a shell looks it up (PATH; on Windows SearchPathW, which also tries ".exe"). Unchanged
// when nothing is found, so that starting it says why.
std::string ResolveProgramPath(const std::string& program);

// A window of the system's own (an HWND on Windows), or 0 for none.
using NativeWindow = std::uintptr_t;

// Opens a document with the program the desktop associates with its type; the same rules. On
// Windows the opening belongs to `owner` (its messages and any question come over that window)
// when it names a window; elsewhere the desktop needs no owner.
bool OpenDocument(const std::string& path, NativeWindow owner = 0);

// The arguments of a Windows command line (without the program), by the C runtime's rules:
// blanks separate; double quotes group and are removed; "" inside quotes is one quote;
// 2n backslashes before a quote are n backslashes and the quote groups, 2n+1 are n backslashes
// and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

}  // namespace glitchmill

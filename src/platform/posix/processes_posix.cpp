#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/path_text.h"
#include "platform/posix/run_children.h"
#include "platform/processes.h"

extern char** environ;

namespace glitchmill {
namespace {

// Starts the program from a short-lived child, so the program is adopted by the system, never
// waited for, and never left as a zombie of ours.
bool SpawnDetached(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int started[2];
  if (::pipe(started) != 0) return false;
  // The program must not inherit the pipe, or the read below would wait for it to end.
  ::fcntl(started[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(started[1], F_SETFD, FD_CLOEXEC);
  // The helper is listed among the children waited for, so that no ending of leftovers takes it.
  posix::RunChildren& children = posix::OwnChildren();
  std::unique_lock listing(children.lock);
  const pid_t child = ::fork();
  if (child < 0) {
    listing.unlock();
    ::close(started[0]);
    ::close(started[1]);
    return false;
  }
  if (child == 0) {
    ::close(started[0]);
    pid_t program = 0;
    const char ok =
        ::posix_spawn(&program, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? '1' : '0';
    [[maybe_unused]] const auto written = ::write(started[1], &ok, 1);
    ::_exit(0);
  }
  children.waitedFor.insert(child);
  listing.unlock();
  ::close(started[1]);
  char ok = '0';
  [[maybe_unused]] const auto got = ::read(started[0], &ok, 1);
  ::close(started[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  listing.lock();
  children.waitedFor.erase(child);
  return ok == '1';
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses() {
  std::vector<RunningProcess> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    RunningProcess process;
    process.Id = std::stoll(name);
    std::vector<std::string> commandLine;
    std::ifstream commandLineFile(entry.path() / "cmdline", std::ios::binary);
    for (std::string part; std::getline(commandLineFile, part, '\0');) commandLine.push_back(part);
    // The executable's real path; "comm" would cut its name to 15 characters.
    std::error_code linkError;
    const auto executable = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (!linkError) {
      process.Executable = executable.string();
    } else {
      if (commandLine.empty() || commandLine.front().empty()) continue;
      process.Executable = commandLine.front();
    }
    if (commandLine.size() > 1)
      process.Arguments.assign(commandLine.begin() + 1, commandLine.end());
    processes.push_back(std::move(process));
  }
  return processes;
}

std::int64_t CurrentProcessId() { return ::getpid(); }

bool TerminateProcessById(std::int64_t id) {
  // kill() reads 0 and negative ids as whole process groups, -1 as every process there is.
  if (id <= 0) return false;
  return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

bool LaunchProgram(const std::string& program, std::string_view parameters) {
  std::vector<std::string> arguments{program};
  for (auto& argument : SplitCommandLine(parameters)) arguments.push_back(std::move(argument));
  return SpawnDetached(arguments);
}

std::string ResolveProgramPath(const std::string& program) {
  if (program.empty()) return program;
  std::error_code error;
  if (program.find('/') != std::string::npos) {
    const auto absolute = std::filesystem::absolute(PathFromUtf8(program), error);
    return error ? program : Utf8FromPath(absolute.lexically_normal());
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry names the current folder.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0 &&
        std::filesystem::is_regular_file(PathFromUtf8(candidate), error)) {
      return ResolveProgramPath(candidate);
    }
    start = end + 1;
  }
  return program;
}

bool OpenDocument(const std::string& path, NativeWindow) {
  const char* opener = "/usr/bin/xdg-open";
  if (::access(opener, X_OK) != 0) return false;
  return SpawnDetached({opener, path});
}

}  // namespace glitchmill

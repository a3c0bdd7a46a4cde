#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/processes.h"
#include "platform/program_run.h"
#include "platform/run_limit.h"
#include "platform/watched_output.h"

extern char** environ;

namespace glitchmill {
namespace {

// The spawn's own resources, released however the start ends.
struct SpawnSetup {
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// Ends the whole group the program leads: the program and everything it started.
void EndGroup(pid_t leader) { ::kill(-leader, SIGKILL); }

}  // namespace

ProgramResult RunProgram(const ProgramRunRequest& request, const CancelFlag* cancel) {
  ProgramResult result;
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    result.Failure = std::strerror(errno);
    return result;
  }
  std::vector<std::string> arguments{request.Program};
  for (auto& argument : SplitCommandLine(request.Parameters))
    arguments.push_back(std::move(argument));
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&setup.actions, output[1], 1);
  ::posix_spawn_file_actions_adddup2(&setup.actions, output[1], 2);
  if (!request.WorkingFolder.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.WorkingFolder.c_str());
  }
  // A group of its own, and the signals as a fresh program expects them.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  ::posix_spawnattr_setflags(
      &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(&setup.attributes, 0);
  ::posix_spawnattr_setsigmask(&setup.attributes, &none);
  ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

  pid_t program = 0;
  const int started =
      ::posix_spawn(&program, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  ::close(output[1]);
  if (started != 0) {
    ::close(output[0]);
    result.Failure = std::strerror(started);
    return result;
  }

  WatchedOutput watched(request.WatchedText);
  const RunLimit limit(request, cancel);
  bool outputOpen = true;
  int status = 0;
  bool ended = false;
  char buffer[65536];
  while (!ended) {
    if (const auto reached = limit.Reached()) {
      result.Ending = *reached;
      break;
    }
    if (outputOpen) {
      pollfd ready{output[0], POLLIN, 0};
      if (::poll(&ready, 1, 20) > 0) {
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0) {
          watched.Take(std::string_view(buffer, static_cast<std::size_t>(got)));
        } else if (got == 0 || errno != EINTR) {
          outputOpen = false;  // every writer closed it; the program may still run
        }
      }
    } else {
      ::usleep(20000);
    }
    ended = ::waitpid(program, &status, WNOHANG) == program;
  }
  EndGroup(program);
  if (!ended) ::waitpid(program, &status, 0);
  // What is still in the pipe was written before the program ended.
  while (outputOpen) {
    pollfd ready{output[0], POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) break;
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got <= 0) break;
    watched.Take(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  ::close(output[0]);
  result.OutputContained = watched.Seen();
  if (ended) {
    if (WIFSIGNALED(status)) {
      result.Ending = ProgramEnding::Crashed;
      result.Code = static_cast<std::uint32_t>(WTERMSIG(status));
    } else {
      result.Ending = ProgramEnding::Exited;
      result.Code = static_cast<std::uint32_t>(WEXITSTATUS(status));
    }
  }
  return result;
}

}  // namespace glitchmill

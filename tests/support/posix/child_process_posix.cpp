#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "support/temporary_folder.h"

namespace glitchmill::testing {

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder,
                       const std::function<bool()>& interruptWhen) {
  // Outputs go to files, so neither pipe can fill up and stall the child.
  TemporaryFolder outputs;
  const std::string outPath = outputs.File("out");
  const std::string errPath = outputs.File("err");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  ChildResult result;
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  bool reaped = false;
  if (child > 0 && interruptWhen) {
    const auto due = std::chrono::steady_clock::now() + kLongestWaitToInterrupt;
    while (!reaped && !interruptWhen() && std::chrono::steady_clock::now() < due) {
      reaped = ::waitpid(child, &status, WNOHANG) == child;
      if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reaped) {
      ::kill(child, SIGINT);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!reaped && std::chrono::steady_clock::now() < deadline) {
        reaped = ::waitpid(child, &status, WNOHANG) == child;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!reaped) {
        result.interruptDelivered = false;
        ::kill(child, SIGKILL);
      }
    }
  }
  if (child > 0 && (reaped || ::waitpid(child, &status, 0) == child) && WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  if (std::filesystem::exists(outPath)) result.out = ReadText(outPath);
  if (std::filesystem::exists(errPath)) result.err = ReadText(errPath);
  return result;
}

}  // namespace glitchmill::testing

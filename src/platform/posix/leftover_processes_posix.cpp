#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/leftover_processes.h"
#include "platform/posix/run_children.h"

namespace glitchmill {
namespace posix {

RunChildren& OwnChildren() {
  static RunChildren children;
  return children;
}

}  // namespace posix

namespace {

// Keepers alive; guarded by the children's lock.
int keepers = 0;
bool wasSubreaper = false;

// The children of this process. Each thread lists its own in /proc; where that list is missing
// every process's parent is looked at.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  bool listed = false;
  // Read plainly, not through streams: this runs after every test run.
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    char path[64];
    char text[4096];
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::snprintf(path, sizeof path, "/proc/self/task/%s/children", task->d_name);
      const int list = ::open(path, O_RDONLY | O_CLOEXEC);
      if (list < 0) continue;
      listed = true;
      std::string numbers;
      for (ssize_t got; (got = ::read(list, text, sizeof text)) > 0;)
        numbers.append(text, static_cast<std::size_t>(got));
      ::close(list);
      for (const char* at = numbers.c_str(); *at != '\0';) {
        char* end = nullptr;
        const long child = std::strtol(at, &end, 10);
        if (end == at) break;
        children.push_back(static_cast<pid_t>(child));
        at = end;
      }
    }
    ::closedir(tasks);
  }
  if (listed) return children;
  const pid_t self = ::getpid();
  if (DIR* processes = ::opendir("/proc")) {
    while (const dirent* process = ::readdir(processes)) {
      if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
      std::ifstream stat(std::string("/proc/") + process->d_name + "/stat");
      std::string line;
      std::getline(stat, line);
      // pid (name) state ppid ...: the name may hold anything, so read after its last ')'.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self) {
        children.push_back(static_cast<pid_t>(std::stol(process->d_name)));
      }
    }
    ::closedir(processes);
  }
  return children;
}

int EndLeftoversLocked() {
  int ended = 0;
  // Ending one leftover hands its own children to us: look again until none is left.
  for (bool found = true; found;) {
    found = false;
    for (const pid_t child : Children()) {
      if (posix::OwnChildren().waitedFor.contains(child)) continue;
      ::kill(child, SIGKILL);
      int status = 0;
      if (::waitpid(child, &status, 0) == child) {
        ++ended;
        found = true;
      }
    }
  }
  return ended;
}

}  // namespace

LeftoverProcessKeeper::LeftoverProcessKeeper() {
  const std::lock_guard lock(posix::OwnChildren().lock);
  if (keepers++ > 0) return;
#ifdef __linux__
  int subreaper = 0;
  ::prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
  wasSubreaper = subreaper != 0;
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

LeftoverProcessKeeper::~LeftoverProcessKeeper() {
  const std::lock_guard lock(posix::OwnChildren().lock);
  EndLeftoversLocked();
  if (--keepers > 0) return;
#ifdef __linux__
  if (!wasSubreaper) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
#endif
}

int EndLeftoverProcesses() {
  const std::lock_guard lock(posix::OwnChildren().lock);
  return keepers > 0 ? EndLeftoversLocked() : 0;
}

}  // namespace glitchmill

#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>

namespace glitchmill::posix {

// The children this process started and waits for itself (a run's program, a launcher's short
// helper), which the ending of leftovers leaves alone. A child is listed under the lock before
// anyone else can see it (the lock is held from before it starts), and struck off only after it
// was reaped, so a leftover ender never takes one of them, nor its exit status.
struct RunChildren {
  std::mutex lock;
  std::set<pid_t> waitedFor;
};

RunChildren& OwnChildren();

}  // namespace glitchmill::posix

#pragma once

namespace glitchmill {

// A program under test may leave something running when it ends: a daemon that detached itself
// from its group (setsid and a second fork), which ending the run's group does not reach. While
// a keeper lives, this process adopts such leftovers and ends them: on Linux it is a child
// subreaper, so whatever a run's program leaves behind becomes its child when the program ends,
// and every child it did not start itself is ended and reaped after each run and when the last
// keeper goes. A run's own program is never touched, so parallel runs keep their exit statuses.
// On Windows a run's job object holds everything its program started, so a keeper does nothing
// there.
//
// Hold one for the length of work that runs test programs (a search, a hunt); a process that
// starts programs meant to outlive it (the window's "Execute") must not hold one then.
class LeftoverProcessKeeper {
 public:
  LeftoverProcessKeeper();
  ~LeftoverProcessKeeper();
  LeftoverProcessKeeper(const LeftoverProcessKeeper&) = delete;
  LeftoverProcessKeeper& operator=(const LeftoverProcessKeeper&) = delete;
};

// Ends and reaps every child of this process that no run is waiting for, while a keeper lives;
// does nothing otherwise. Returns how many it ended.
int EndLeftoverProcesses();

}  // namespace glitchmill

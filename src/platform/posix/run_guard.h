#pragma once

#include <sys/types.h>

// Ends the process groups of the runs going on when this process dies, however it dies: a
// SIGKILL leaves it no time, and the parent-death signal reaches only a run's own program, not
// what a wrapper script started. A small process of ours (forked once, at the first run) holds the
// groups it is told of and ends them when the pipe from us closes, which the system does when we
// end. Traced runs need it less (their processes die with their tracer), untraced ones (a hunt
// without sites, a search for the rows that matter) rely on it.
namespace glitchmill::posix {

// A run's program leads group `group` from now on.
void GuardGroup(pid_t group);
// That group has been ended by the run itself.
void ReleaseGroup(pid_t group);

}  // namespace glitchmill::posix

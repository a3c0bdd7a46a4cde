#pragma once

#include <cstdint>
#include <string>

namespace glitchmill {

// How one test run of the damaged file came out, as far as a search cares.
struct TrialOutcome {
  enum class Kind {
    Exited,   // the program ended by itself with exit code Code
    Crashed,  // a signal (POSIX) or an exception code (Windows) in Code ended it
    Hung,     // it was still running at the timeout
    Judged,   // the user watched it and answered
  };
  enum class Answer { Yes, No, CannotTell };

  Kind kind = Kind::Exited;
  std::uint32_t Code = 0;
  // The watched text appeared in its output.
  bool OutputContained = false;
  Answer answer = Answer::CannotTell;

  // Two outcomes of the same kind: the same exit code, the same signal or exception code, a hang
  // like a hang, the same answer.
  bool SameAs(const TrialOutcome& other) const;
};

// "exited with code 3", "crashed (signal 11)", "crashed (exception C0000005)", "hung",
// "was judged: it does", "was judged: it does not", "was judged: can't tell".
std::string DescribeOutcome(const TrialOutcome& outcome);

}  // namespace glitchmill

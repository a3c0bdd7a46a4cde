// Times what waiting for a test program costs: 1,000 runs of a program through RunProgram against
// a bare posix_spawn + waitpid loop over the same program, the two alternating round by round.
//
//   glitchmill-run-bench [RUNS] [ROUNDS]

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/leftover_processes.h"
#include "platform/processes.h"
#include "platform/program_run.h"

extern char** environ;

namespace {

using namespace glitchmill;
using Clock = std::chrono::steady_clock;

struct Subject {
  const char* name;
  std::string program;
  std::string parameters;
};

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Milliseconds a run, plainly spawned and waited for.
double BareLoop(const Subject& subject, int runs) {
  std::vector<std::string> arguments{subject.program};
  for (auto& argument : SplitCommandLine(subject.parameters)) arguments.push_back(argument);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  for (int run = 0; run < runs; ++run) {
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::exit(1);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  return Seconds(start) * 1000 / runs;
}

// Milliseconds a run through RunProgram, with a timeout and a watched text as a search sets them.
double OurRuns(const Subject& subject, int runs) {
  ProgramRunRequest request;
  request.Program = subject.program;
  request.Parameters = subject.parameters;
  request.Timeout = std::chrono::seconds(10);
  request.WatchedText = "error";
  const auto start = Clock::now();
  for (int run = 0; run < runs; ++run) {
    if (RunProgram(request).Ending != ProgramEnding::Exited) std::exit(1);
  }
  return Seconds(start) * 1000 / runs;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const Subject subjects[] = {
      {"/bin/true", ResolveProgramPath("true"), ""},
      {"a 2 ms program (sleep 0.002)", ResolveProgramPath("sleep"), "0.002"}};
  std::printf("%d runs a round, %d rounds, medians of the rounds; ms a run\n\n", runs, rounds);
  std::printf(
      "| program | bare posix_spawn + waitpid | RunProgram | ratio | difference | RunProgram, "
      "leftovers ended after each run |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Subject& subject : subjects) {
    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<double> keeping;
    for (int round = 0; round < rounds; ++round) {
      bare.push_back(BareLoop(subject, runs));
      ours.push_back(OurRuns(subject, runs));
      const LeftoverProcessKeeper keeper;
      keeping.push_back(OurRuns(subject, runs));
    }
    std::printf("| %s | %.3f | %.3f | %.2f | %+.3f | %.3f |\n", subject.name, Median(bare),
                Median(ours), Median(ours) / Median(bare), Median(ours) - Median(bare),
                Median(keeping));
  }
  return 0;
}

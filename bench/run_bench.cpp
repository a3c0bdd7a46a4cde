// Times what waiting for a test program costs: 1,000 runs of a program through RunProgram (also
// traced, for where it crashes) against a bare posix_spawn + waitpid loop over the same program,
// the two alternating round by round.
// Then a whole test run as a user waits for it: a copy of a 20 KB file, a byte written, the
// program (cmp, which reads the copy and the source) started and waited for, the copy gone; as
// narrow's trials make it, as a hunt's runs make it (its crash-site tracing on and off), against
// a plain C loop doing the same, with the scratch folder on the disk of /tmp and on tmpfs.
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

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hunt/hunt_campaign.h"
#include "narrowing/program_trials.h"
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
double OurRuns(const Subject& subject, int runs, bool traced = false) {
  ProgramRunRequest request;
  request.ReadStacks = traced;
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

// Milliseconds a whole run, plainly: copy, write one byte, spawn, wait, remove.
double PlainTrials(const std::string& source, const std::string& cmp, int runs) {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/plain-trials";
  std::filesystem::create_directories(folder);
  static char buffer[1 << 16];
  const auto start = Clock::now();
  for (int run = 0; run < runs; ++run) {
    const std::string copy = folder + "/copy.bin";
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) > 0;)
      if (::write(out, buffer, static_cast<std::size_t>(got)) != got) std::exit(1);
    if (::pwrite(out, "x", 1, run % 20000) != 1) std::exit(1);
    ::close(in);
    ::close(out);
    std::vector<std::string> arguments{cmp, "-s", copy, source};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::exit(1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::unlink(copy.c_str());
  }
  const double each = Seconds(start) * 1000 / runs;
  std::filesystem::remove_all(folder);
  return each;
}

TestProgramSetup Cmp(const std::string& cmp, const std::string& source) {
  TestProgramSetup program;
  program.Program = cmp;
  program.TextBefore = "-s ";
  program.QuoteTarget = true;
  program.TextAfter = " \"" + source + "\"";
  return program;
}

// Milliseconds a whole run as narrow's trials make it, one at a time.
double NarrowTrials(const std::string& source, const std::string& cmp, int runs) {
  ProgramTrialSetup setup;
  setup.SourcePath = source;
  setup.CopyName = "copy.bin";
  setup.Program = Cmp(cmp, source);
  setup.Timeout = std::chrono::seconds(10);
  for (std::size_t row = 0; row < 200; ++row)
    setup.Rows.push_back({row, Combination{0, 1, static_cast<std::uint32_t>(row * 100)}});
  ProgramTrials trials(setup, 1);
  const CancelFlag never;
  const auto start = Clock::now();
  for (int run = 0; run < runs; ++run)
    trials.Run({static_cast<std::size_t>(run % 200)}, never);
  return Seconds(start) * 1000 / runs;
}

// Milliseconds a whole run as a hunt makes them, one at a time: a byte corrupted, cmp, nothing
// found (cmp never crashes).
double HuntRuns(const std::string& source, const std::string& cmp, int runs, bool sites) {
  const std::string out = std::filesystem::temp_directory_path().string() + "/bench-hunt";
  std::filesystem::remove_all(out);
  HuntRequest hunt;
  hunt.Campaign.SourcePath = source;
  hunt.Campaign.Program = Cmp(cmp, source);
  std::string problem;
  hunt.Campaign.Rules = *CountingRules::Parse({"crash"}, problem);
  hunt.Campaign.Runs = static_cast<std::uint64_t>(runs);
  hunt.Campaign.Seed = 1;
  hunt.Jobs = 1;
  hunt.OutFolder = out;
  hunt.ReadSites = sites;
  const HuntReport report = RunHunt(hunt, {}, nullptr);
  std::filesystem::remove_all(out);
  if (report.Ending != HuntEnding::Completed) std::exit(1);
  return static_cast<double>(report.Elapsed.count()) / static_cast<double>(report.RunsMade);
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
      "leftovers ended after each run | RunProgram, traced | ratio |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const Subject& subject : subjects) {
    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<double> keeping;
    std::vector<double> traced;
    for (int round = 0; round < rounds; ++round) {
      bare.push_back(BareLoop(subject, runs));
      ours.push_back(OurRuns(subject, runs));
      const LeftoverProcessKeeper keeper;
      keeping.push_back(OurRuns(subject, runs));
      traced.push_back(OurRuns(subject, runs, true));
    }
    std::printf("| %s | %.3f | %.3f | %.2f | %+.3f | %.3f | %.3f | %.2f |\n", subject.name,
                Median(bare), Median(ours), Median(ours) / Median(bare),
                Median(ours) - Median(bare), Median(keeping), Median(traced),
                Median(traced) / Median(bare));
  }

  // The whole run, in the scratch folder's two usual places.
  const std::string cmp = ResolveProgramPath("cmp");
  std::printf("\nA whole test run (copy of 20 KB, one byte, cmp, clean-up), one at a time; ms a run\n\n");
  std::printf(
      "| scratch on | plain C loop | narrow's trial | ratio | hunt's run, sites read | ratio | "
      "hunt's run, no sites | ratio |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const char* const places[][2] = {{"/tmp", "/tmp"}, {"tmpfs (/dev/shm)", "/dev/shm"}};
  for (const auto& [name, place] : places) {
    ::setenv("TMPDIR", place, 1);
    const std::string source = std::string(place) + "/bench-source.bin";
    {
      std::ofstream file(source, std::ios::binary);
      for (int byte = 0; byte < 20000; ++byte) file.put(static_cast<char>(byte * 7));
    }
    std::vector<double> plain;
    std::vector<double> narrow;
    std::vector<double> traced;
    std::vector<double> untraced;
    for (int round = 0; round < rounds; ++round) {
      plain.push_back(PlainTrials(source, cmp, runs));
      narrow.push_back(NarrowTrials(source, cmp, runs));
      traced.push_back(HuntRuns(source, cmp, runs, true));
      untraced.push_back(HuntRuns(source, cmp, runs, false));
    }
    std::printf("| %s | %.3f | %.3f | %.2f | %.3f | %.2f | %.3f | %.2f |\n", name, Median(plain),
                Median(narrow), Median(narrow) / Median(plain), Median(traced),
                Median(traced) / Median(plain), Median(untraced),
                Median(untraced) / Median(plain));
    std::filesystem::remove(source);
  }
  return 0;
}

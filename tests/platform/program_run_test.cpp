#include "platform/program_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <thread>

#include "platform/crash_stack.h"
#include "platform/leftover_processes.h"
#include "platform/path_parts.h"
#include "platform/processes.h"

#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"
#include "support/wine.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

#ifdef _WIN32
constexpr std::uint32_t kCrashCode = 0xC0000005;  // an access violation
#else
constexpr std::uint32_t kCrashCode = 11;  // SIGSEGV
#endif

ProgramResult RunOutcomeProgram(const std::string& parameters, const std::string& watched = "") {
  ProgramRunRequest request;
  request.Program = testing::programs::kOutcomeProgram;
  request.Parameters = parameters;
  request.Timeout = 30s;
  request.WatchedText = watched;
  return RunProgram(request);
}

// A copy of the outcome program under a name of the test's own, so that only its processes are
// looked for.
std::string OwnCopy(const testing::TemporaryFolder& folder, const std::string& name) {
  const std::string copy = folder.File(name + testing::kExecutableSuffix);
  std::filesystem::copy_file(testing::programs::kOutcomeProgram, std::filesystem::u8path(copy));
  return copy;
}

TEST(RunProgramTest, TellsHowTheProgramEnded) {
  struct Case {
    const char* parameters;
    ProgramEnding ending;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"exit 0", ProgramEnding::Exited, 0},
      {"exit 3", ProgramEnding::Exited, 3},
      {"crash", ProgramEnding::Crashed, kCrashCode},
      // A crash would end it at once, with no error box to wait on.
      {"error-mode", ProgramEnding::Exited, 1},
      // 8 MiB of output, more than any pipe holds: read as it comes, it never blocks.
      {"chatty 8", ProgramEnding::Exited, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    // Wine gives a new process no error mode of its parent's (nor shows crash boxes).
    if (std::string(c.parameters) == "error-mode" && testing::RunningUnderWine()) continue;
    const ProgramResult result = RunOutcomeProgram(c.parameters);
    EXPECT_EQ(result.Ending, c.ending);
    EXPECT_EQ(result.Code, c.code);
  }
}

TEST(RunProgramTest, FindsTheWatchedTextInOutputAndErrorAcrossPieces) {
  // "print" writes "HELLO " to its output, then "WORLD" to its error a moment later.
  EXPECT_TRUE(RunOutcomeProgram("print \"HELLO WORLD\"", "O W").OutputContained);
  EXPECT_TRUE(RunOutcomeProgram("print \"HELLO WORLD\"", "WORLD").OutputContained);
  EXPECT_FALSE(RunOutcomeProgram("print \"HELLO WORLD\"", "HELLO  WORLD").OutputContained);
  EXPECT_TRUE(RunOutcomeProgram("chatty 1", "END").OutputContained);
}

TEST(RunProgramTest, AHangEndsAtTheTimeoutWithEverythingItStarted) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-hang");
  ProgramRunRequest request;
  request.Program = copy;
  request.Parameters = "spawn-hang";
  request.Timeout = 700ms;
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult result = RunProgram(request);
  EXPECT_EQ(result.Ending, ProgramEnding::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(copy); }))
      << "a process of the run is still running";
}

TEST(RunProgramTest, ACancelEndsTheRunAtOnce) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-cancelled");
  CancelFlag cancel;
  std::chrono::steady_clock::time_point raised;
  std::thread canceller([&] {
    // Raised once the program runs, however long it took to start.
    testing::WaitFor([&] { return testing::ProgramRunning(copy); });
    raised = std::chrono::steady_clock::now();
    cancel.Raise();
  });
  ProgramRunRequest request;
  request.Program = copy;
  request.Parameters = "hang";  // and no timeout
  const ProgramResult result = RunProgram(request, &cancel);
  const auto ended = std::chrono::steady_clock::now();
  canceller.join();
  EXPECT_EQ(result.Ending, ProgramEnding::Cancelled);
  // Woken by the cancel itself: a wait on a tick would show as tens of milliseconds at least,
  // and a busy machine adds its own delay, so the bound is loose.
  EXPECT_LT(ended - raised, 2s);
  EXPECT_FALSE(testing::ProgramRunning(copy));
}

TEST(RunProgramTest, ACancelEndsARunUnderTheDebuggerToo) {
  // As every hunt and search holds one: gdb may start the program in a group of its own, which
  // ending gdb's does not reach, and the program is then left to the keeper like a daemon.
  const LeftoverProcessKeeper keeper;
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-debugged");
  CancelFlag cancel;
  std::thread canceller([&] {
    testing::WaitFor([&] { return testing::ProgramRunning(copy); });
    cancel.Raise();
  });
  ProgramRunRequest request;
  request.Program = copy;
  request.Parameters = "hang";  // and no timeout: only the cancel ends it
  const DebuggedRun run = RunUnderDebugger(request, &cancel);
  if (!run.Unavailable.empty()) cancel.Raise();
  canceller.join();
  if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
  EXPECT_EQ(run.Ending, ProgramEnding::Cancelled);
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(copy); }));
}

TEST(RunProgramTest, WhatADetachedProgramLeftEndsWithTheRunWhileAKeeperLives) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-daemon");
  ProgramRunRequest request;
  request.Program = copy;
  request.Parameters = "detach";  // leaves a copy that hangs, out of its group and session
  request.Timeout = 30s;
  {
    const LeftoverProcessKeeper keeper;
    EXPECT_EQ(RunProgram(request).Ending, ProgramEnding::Exited);
    EXPECT_FALSE(testing::ProgramRunning(copy)) << "the detached copy outlived its run";
  }
  testing::EndRunningCopies(copy);
}

TEST(RunProgramTest, FindsTheProgramFromTheFolderItWasNamedIn) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-named");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const std::string relative = ResolveProgramPath(
      std::string(".") + static_cast<char>(std::filesystem::path::preferred_separator) +
      NamePart(copy));
  std::filesystem::current_path(here);
  EXPECT_TRUE(
      std::filesystem::equivalent(std::filesystem::u8path(relative), std::filesystem::u8path(copy)))
      << relative;
#ifdef _WIN32
  const std::string bare = "cmd";  // cmd.exe, through the system's search
#else
  const std::string bare = "sh";
#endif
  const std::string found = ResolveProgramPath(bare);
  EXPECT_TRUE(std::filesystem::path(std::filesystem::u8path(found)).is_absolute()) << found;
  EXPECT_EQ(ResolveProgramPath("no-such-program-anywhere"), "no-such-program-anywhere");
}

#ifndef _WIN32
TEST(RunProgramTest, AProgramEndsWhenWhatRanItIsKilled) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-orphan");
  const pid_t runner = ::fork();
  if (runner == 0) {
    ProgramRunRequest request;
    request.Program = copy;
    request.Parameters = "hang";
    RunProgram(request);
    ::_exit(0);
  }
  ASSERT_TRUE(testing::WaitFor([&] { return testing::ProgramRunning(copy); }));
  ::kill(runner, SIGKILL);  // no chance to end its run
  int status = 0;
  ::waitpid(runner, &status, 0);
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(copy); }))
      << "the program outlived what ran it";
  testing::EndRunningCopies(copy);
}
#endif

TEST(RunProgramTest, RunsInItsFolderAndSaysWhyItCouldNotStart) {
  testing::TemporaryFolder folder;
  ProgramRunRequest request;
  request.Program = testing::programs::kOutcomeProgram;
  request.Parameters = "touch here.txt";
  request.WorkingFolder = folder.Path().string();
  EXPECT_EQ(RunProgram(request).Ending, ProgramEnding::Exited);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "here.txt"));

  request.Program = folder.File("missing-program");
  const ProgramResult missing = RunProgram(request);
  EXPECT_EQ(missing.Ending, ProgramEnding::NotStarted);
  EXPECT_FALSE(missing.Failure.empty());
}

}  // namespace
}  // namespace glitchmill

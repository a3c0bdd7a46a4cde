#include "platform/program_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/leftover_processes.h"
#include "platform/path_parts.h"
#include "platform/processes.h"

#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"
#include "support/wrapper_script.h"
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

#ifdef __linux__
// The planted faults run traced on a file whose byte `fault` is set (0: none).
ProgramResult RunPlanted(const testing::TemporaryFolder& folder, const std::string& program,
                         int fault, std::chrono::milliseconds timeout = 30s,
                         std::vector<std::pair<std::string, std::string>> environment = {}) {
  std::vector<std::uint8_t> bytes(16, 0);
  if (fault != 0) bytes[static_cast<std::size_t>(fault)] = 1;
  const std::string file = folder.File("input-" + std::to_string(fault) + ".bin");
  testing::WriteBytes(file, bytes);
  ProgramRunRequest request;
  request.Program = program;
  request.Parameters = "\"" + file + "\"";
  request.Timeout = timeout;
  request.ReadStacks = true;
  request.KeptOutput = 65536;
  request.Environment = std::move(environment);
  return RunProgram(request);
}

// Skips a test of traced runs where this machine refuses tracing (a container's rules).
#define GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED()                                   \
  if (const std::string refused = RunPlanted(testing::TemporaryFolder(),            \
                                             testing::programs::kPlantedFaults, 0)  \
                                      .StacksUnavailable;                           \
      !refused.empty())                                                             \
  GTEST_SKIP() << refused

bool NamedLike(const StackFrame& frame, const std::string& function) {
  return frame.Function.find(function) != std::string::npos;
}

TEST(TracedRunTest, EachCrashIsReadWhereItHappenedFromTheRunItself) {
  GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED();
  testing::TemporaryFolder folder;
  struct Case {
    int fault;
    std::uint32_t signal;
    const char* innermost;
    std::optional<std::uint64_t> address;
  };
  const Case cases[] = {
      {1, SIGSEGV, "ReadHeader", 0},    {2, SIGSEGV, "ReadHeader", 0x10},
      {3, SIGFPE, "ReadChunk", {}},     {4, SIGSEGV, "Descend", {}},
      {5, SIGSEGV, "Leaf", 0},
  };
  std::vector<std::uint64_t> headerFaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const ProgramResult result = RunPlanted(folder, testing::programs::kPlantedFaults, c.fault);
    ASSERT_EQ(result.Ending, ProgramEnding::Crashed) << result.Failure;
    EXPECT_EQ(result.Code, c.signal);
    const StackReading& stack = result.Stack;
    ASSERT_TRUE(stack.Read()) << result.StacksUnavailable;
    EXPECT_EQ(stack.Code, c.signal);
    EXPECT_FALSE(stack.FromChildProcess);
    EXPECT_TRUE(NamedLike(stack.Frames[0], c.innermost)) << stack.Frames[0].Text();
    EXPECT_EQ(stack.Frames[0].Module, "glitchmill_planted_faults");
    if (c.address) EXPECT_EQ(stack.FaultAddress, c.address);
    EXPECT_EQ(stack.StackOverflow, c.fault == 4);
    // A stack thousands of calls deep is read from its top, as far as a site needs.
    if (c.fault == 4 || c.fault == 5) EXPECT_EQ(stack.Frames.size(), kReadFrames);
    if (c.fault == 1 || c.fault == 2) headerFaults.push_back(stack.Frames[0].Offset);
  }
  // Two faults of one function are two instructions.
  ASSERT_EQ(headerFaults.size(), 2u);
  EXPECT_NE(headerFaults[0], headerFaults[1]);

  // An abort: the program's frame is the call under the C library's.
  const ProgramResult abort = RunPlanted(folder, testing::programs::kPlantedFaults, 7);
  EXPECT_EQ(abort.Stack.Code, static_cast<std::uint32_t>(SIGABRT));
  EXPECT_TRUE(std::any_of(abort.Stack.Frames.begin(), abort.Stack.Frames.end(),
                          [](const StackFrame& frame) { return NamedLike(frame, "Validate"); }));
  // Stripped, a frame is its module and its function's start from the unwind data.
  const ProgramResult stripped =
      RunPlanted(folder, testing::programs::kPlantedFaultsStripped, 1);
  ASSERT_TRUE(stripped.Stack.Read());
  const StackFrame& top = stripped.Stack.Frames[0];
  EXPECT_EQ(top.Function, "");
  EXPECT_EQ(top.Module, "glitchmill_planted_faults_stripped");
  ASSERT_TRUE(top.FunctionStart.has_value());
  EXPECT_LT(*top.FunctionStart, top.Offset);
  // Nothing is read of a run that did not crash.
  EXPECT_FALSE(RunPlanted(folder, testing::programs::kPlantedFaults, 0).Stack.Read());
}

TEST(TracedRunTest, AHangIsWhereTwoSamplesOfItsBusiestThreadAgree) {
  GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED();
  testing::TemporaryFolder folder;
  const ProgramResult result = RunPlanted(folder, testing::programs::kPlantedFaults, 6, 300ms);
  EXPECT_EQ(result.Ending, ProgramEnding::TimedOut);
  ASSERT_TRUE(result.Stack.Read()) << result.StacksUnavailable;
  EXPECT_EQ(result.Stack.Code, 0u);
  EXPECT_TRUE(NamedLike(result.Stack.Frames[0], "Spin")) << result.Stack.Frames[0].Text();
}

TEST(TracedRunTest, ACrashThatTheProgramHandlesIsNotWhereItEnded) {
  GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED();
  testing::TemporaryFolder folder;
  // AddressSanitizer takes the SIGSEGV, reports it, and then exits or aborts as told.
  const ProgramResult exited = RunPlanted(folder, testing::programs::kPlantedFaultsAsan, 1, 30s,
                                          {{"ASAN_OPTIONS", "abort_on_error=0"}});
  EXPECT_EQ(exited.Ending, ProgramEnding::Exited);
  EXPECT_NE(exited.Output.find("AddressSanitizer: SEGV"), std::string::npos);
  EXPECT_FALSE(exited.Stack.Read());
  const ProgramResult aborted = RunPlanted(folder, testing::programs::kPlantedFaultsAsan, 1, 30s,
                                           {{"ASAN_OPTIONS", "abort_on_error=1"}});
  EXPECT_EQ(aborted.Ending, ProgramEnding::Crashed);
  EXPECT_EQ(aborted.Stack.Code, static_cast<std::uint32_t>(SIGABRT));
}

TEST(TracedRunTest, AWrapperScriptsChildIsReadToo) {
  GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED();
  testing::TemporaryFolder folder;
  const testing::WrapperScript wrapper =
      testing::WriteWrapperScript(folder, testing::programs::kPlantedFaultsStripped);
  const std::string copy(NamePart(wrapper.Program));
  const ProgramResult crashed = RunPlanted(folder, wrapper.Script, 1);
  EXPECT_EQ(crashed.Ending, ProgramEnding::Exited);
  EXPECT_EQ(crashed.Code, 128u + SIGSEGV);  // the shell's word for its child's crash
  ASSERT_TRUE(crashed.Stack.Read());
  EXPECT_TRUE(crashed.Stack.FromChildProcess);
  EXPECT_EQ(crashed.Stack.Frames[0].Module, copy);
  // A hang is read in the latest-started process, the child.
  const ProgramResult hung = RunPlanted(folder, wrapper.Script, 6, 300ms);
  EXPECT_EQ(hung.Ending, ProgramEnding::TimedOut);
  ASSERT_TRUE(hung.Stack.Read());
  EXPECT_EQ(hung.Stack.Frames[0].Module, copy);
  EXPECT_FALSE(testing::ProgramRunning(copy));
}

// Traced runs going on together are watched together: each reads all its output and ends at its
// own timeout, a later run's earlier one included.
TEST(TracedRunTest, RunsAtOnceEachReadTheirWholeOutputAndEndAtTheirOwnTimeout) {
  GLITCHMILL_SKIP_WHERE_TRACING_IS_REFUSED();
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-together");
  CancelFlag endLong;
  ProgramResult longRun;
  std::thread first([&] {
    ProgramRunRequest request;
    request.Program = copy;
    request.Parameters = "hang";
    // Were the short timeout below seen only when this one comes, both would end by it.
    request.Timeout = 20s;
    request.ReadStacks = true;
    longRun = RunProgram(request, &endLong);
  });
  testing::WaitFor([&] { return testing::ProgramRunning(copy); });
  ProgramRunRequest hang;
  hang.Program = copy;
  hang.Parameters = "hang";
  hang.Timeout = 300ms;
  hang.ReadStacks = true;
  ProgramRunRequest chatty;
  chatty.Program = copy;
  chatty.Parameters = "chatty 3";  // far more than a pipe holds
  chatty.Timeout = 600s;
  chatty.ReadStacks = true;
  chatty.WatchedText = "END";
  chatty.KeptOutput = 16;
  // A sanitized build's leak check cannot work under a tracer, and would end it instead.
  chatty.Environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  // A quiet run and a timeout nearer than any known: nothing but that timeout wakes the watch.
  const ProgramResult hangResult = RunProgram(hang);
  const ProgramResult chattyResult = RunProgram(chatty);
  // Still going when the short timeout came: the cancel ends it, not its own timeout.
  endLong.Raise();
  first.join();
  EXPECT_EQ(hangResult.Ending, ProgramEnding::TimedOut);
  EXPECT_EQ(longRun.Ending, ProgramEnding::Cancelled);
  EXPECT_EQ(chattyResult.Ending, ProgramEnding::Exited) << chattyResult.Failure;
  EXPECT_TRUE(chattyResult.OutputContained);
  EXPECT_NE(chattyResult.Output.find("END"), std::string::npos);
  EXPECT_FALSE(testing::ProgramRunning(copy));
}

TEST(TracedRunTest, ACancelEndsEveryProcessOfATracedRun) {
  testing::TemporaryFolder folder;
  const std::string copy = OwnCopy(folder, "outcome-traced");
  CancelFlag cancel;
  std::thread canceller([&] {
    // The program and the copy of itself it started.
    testing::WaitFor([&] {
      int running = 0;
      for (const RunningProcess& process : ListRunningProcesses())
        running += NamePart(process.Executable) == NamePart(copy) ? 1 : 0;
      return running == 2;
    });
    cancel.Raise();
  });
  ProgramRunRequest request;
  request.Program = copy;
  request.Parameters = "spawn-hang";  // and no timeout: only the cancel ends it
  request.ReadStacks = true;
  const ProgramResult result = RunProgram(request, &cancel);
  canceller.join();
  EXPECT_EQ(result.Ending, ProgramEnding::Cancelled);
  EXPECT_FALSE(result.Stack.Read());
  EXPECT_FALSE(testing::ProgramRunning(copy));
}
#endif

}  // namespace
}  // namespace glitchmill

#include "platform/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/temporary_folder.h"
#include "support/waiting.h"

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
  request.Program = GLITCHMILL_OUTCOME_PROGRAM;
  request.Parameters = parameters;
  request.Timeout = 30s;
  request.WatchedText = watched;
  return RunProgram(request);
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
      // 8 MiB of output, more than any pipe holds: read as it comes, it never blocks.
      {"chatty 8", ProgramEnding::Exited, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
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
  // A name of this test's own, so that only its processes are looked for.
  const std::string copy = folder.File("outcome-hang" + std::string(testing::kExecutableSuffix));
  std::filesystem::copy_file(GLITCHMILL_OUTCOME_PROGRAM, std::filesystem::u8path(copy));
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

TEST(RunProgramTest, ACancelEndsTheRun) {
  CancelFlag cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancel.Raise();
  });
  ProgramRunRequest request;
  request.Program = GLITCHMILL_OUTCOME_PROGRAM;
  request.Parameters = "hang";  // and no timeout
  const ProgramResult result = RunProgram(request, &cancel);
  canceller.join();
  EXPECT_EQ(result.Ending, ProgramEnding::Cancelled);
}

TEST(RunProgramTest, RunsInItsFolderAndSaysWhyItCouldNotStart) {
  testing::TemporaryFolder folder;
  ProgramRunRequest request;
  request.Program = GLITCHMILL_OUTCOME_PROGRAM;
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

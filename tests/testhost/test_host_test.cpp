#include "testhost/test_host.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/temporary_folder.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using Args = std::vector<std::string>;

TEST(TestHostTest, ParametersJoinTheTextsAndTheTargetWithNothingBetween) {
  EXPECT_EQ(QuoteIf(true, "a b"), "\"a b\"");
  EXPECT_EQ(QuoteIf(false, "a b"), "a b");
  EXPECT_EQ(ComposeTestHostParameters("-play ", true, "C:\\data\\0A1B2C3D.mp3", " -full"),
            "-play \"C:\\data\\0A1B2C3D.mp3\" -full");
  EXPECT_EQ(ComposeTestHostParameters("a", true, "", "b"), "a\"\"b");
}

TEST(TestHostTest, NamesMatchWithoutCaseOfATozOnly) {
  struct Case {
    const char* executable;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"/opt/tools/player.exe", "PLAYER.EXE", true},
      {"/opt/tools/Player.exe", "player.exe", true},
      {"/opt/tools/player.exe", "/OPT/TOOLS/PLAYER.EXE", true},
      {"/opt/tools/pl\xC3\xA4yer", "PL\xC3\x84YER", false},
      {"/opt/tools/player.exe", "player", false},
      {"/opt/tools/player.exe", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.executable) + " / " + c.name);
    EXPECT_EQ(ExecutableMatches(c.executable, c.name), c.matches);
  }
}

TEST(TestHostTest, EveryMatchButThisProgramItselfIsEnded) {
  const std::vector<RunningProcess> running = {{10, "/usr/bin/player"},
                                               {11, "/opt/PLAYER"},
                                               {12, "/usr/bin/glitchmill"},
                                               {13, "/usr/bin/other"},
                                               {14, "/usr/bin/Glitchmill"}};
  EXPECT_EQ(ProcessesToTerminate(running, "Player", 99), (std::vector<std::int64_t>{10, 11}));
  EXPECT_EQ(ProcessesToTerminate(running, "glitchmill", 12), (std::vector<std::int64_t>{14}));
  EXPECT_TRUE(ProcessesToTerminate(running, "", 99).empty());
  EXPECT_EQ(TerminateProcessesByName(""), 0);
}

TEST(TestHostTest, ALaunchedProgramGetsItsArgumentsAndEndsByNameInMixedCase) {
  testing::TemporaryFolder folder;
  // A name of this test's own, so parallel tests never end each other's helper.
  const std::string helper = folder.File("recorder-launch-" + std::to_string(CurrentProcessId()) +
                                         testing::kExecutableSuffix);
  std::filesystem::copy_file(GLITCHMILL_ARGV_RECORDER, helper);
  ASSERT_TRUE(LaunchProgram(
      helper, ComposeTestHostParameters("-play ", true, folder.File("a b.mp3"), " -full")));
  ASSERT_TRUE(testing::WaitFor([&] { return std::filesystem::exists(helper + ".args"); }));
  EXPECT_EQ(testing::ReadText(helper + ".args"), "-play\n" + folder.File("a b.mp3") + "\n-full\n");
#ifndef _WIN32
  // Not our child: nothing of it waits to be reaped here.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
#endif

  std::string mixedCase = std::filesystem::path(helper).filename().string();
  mixedCase[0] = 'R';
  mixedCase[2] = 'C';
  EXPECT_EQ(TerminateProcessesByName(mixedCase), 1);
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(helper); }));
  EXPECT_FALSE(LaunchProgram(folder.File("no-such-program"), ""));
}

}  // namespace
}  // namespace glitchmill

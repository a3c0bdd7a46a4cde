#include "testhost/hosted_program.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using Args = std::vector<std::string>;

void WriteText(const std::string& path, const std::string& text) {
  testing::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(TestHostTest, ParametersJoinTheTextsAndTheTargetWithNothingBetween) {
  EXPECT_EQ(QuoteIf(true, "a b"), "\"a b\"");
  EXPECT_EQ(QuoteIf(false, "a b"), "a b");
  const TestProgramSetup play{.TextBefore = "-play ", .TextAfter = " -full", .QuoteTarget = true};
  EXPECT_EQ(play.Parameters("C:\\data\\0A1B2C3D.mp3"), "-play \"C:\\data\\0A1B2C3D.mp3\" -full");
  EXPECT_EQ(
      (TestProgramSetup{.TextBefore = "a", .TextAfter = "b", .QuoteTarget = true}.Parameters("")),
      "a\"\"b");
  EXPECT_EQ((TestProgramSetup{.TextBefore = "-t ", .QuoteTarget = false}.Parameters("x y")),
            "-t x y");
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

TEST(TestHostTest, AScriptEndsWhereItsInterpreterRunsIt) {
  const ScriptProgram script{"/usr/bin/dash", "/opt/t/run.sh"};
  const std::vector<RunningProcess> running = {{20, "/usr/bin/dash", {"/opt/t/run.sh", "-x"}},
                                               {21, "/usr/bin/dash", {"/opt/t/other.sh"}},
                                               {22, "/usr/bin/python3", {"/opt/t/run.sh"}},
                                               {23, "/usr/bin/dash", {"-e", "/opt/t/run.sh"}},
                                               {24, "/opt/t/run.sh", {}}};
  EXPECT_EQ(ProcessesToTerminate(running, "run.sh", 99, script),
            (std::vector<std::int64_t>{20, 23, 24}));
  EXPECT_EQ(ProcessesToTerminate(running, "run.sh", 20, script),
            (std::vector<std::int64_t>{23, 24}));
  EXPECT_EQ(ProcessesToTerminate(running, "run.sh", 99), (std::vector<std::int64_t>{24}));
}

#ifndef _WIN32
TEST(TestHostTest, AScriptsInterpreterIsWhatItsFirstLineNames) {
  testing::TemporaryFolder folder;
  const auto canonical = [](const std::string& path) {
    return std::filesystem::canonical(path).string();
  };
  struct Case {
    const char* firstLine;
    std::optional<std::string> interpreter;
  };
  const Case cases[] = {
      {"#!/bin/sh\n", canonical("/bin/sh")},
      {"#! /bin/sh -e\n", canonical("/bin/sh")},
      {"#!/usr/bin/env sh\n", canonical("/bin/sh")},
      {"#!/usr/bin/env -i sh\n", canonical("/bin/sh")},
      {"#!\n", std::nullopt},
      {"\x7f"
       "ELF",
       std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    const std::string path = folder.File("script");
    WriteText(path, c.firstLine);
    const std::optional<ScriptProgram> script = ReadScriptProgram(path);
    ASSERT_EQ(script.has_value(), c.interpreter.has_value());
    if (script) {
      EXPECT_EQ(script->Interpreter, *c.interpreter);
      EXPECT_EQ(script->Path, path);
    }
  }
}

TEST(TestHostTest, ARunningScriptEndsByItsPath) {
  testing::TemporaryFolder folder;
  const std::string script = folder.File("sleeper-" + std::to_string(CurrentProcessId()) + ".sh");
  // Short sleeps, away from this test's output: what the shell started ends soon after it.
  WriteText(script, "#!/bin/sh\nexec >/dev/null 2>&1 </dev/null\nwhile :; do sleep 1; done\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto running = [&] {
    for (const RunningProcess& process : ListRunningProcesses()) {
      for (const std::string& argument : process.Arguments) {
        if (argument == script) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(LaunchProgram(script, ""));
  ASSERT_TRUE(testing::WaitFor(running));
  // The shell itself, and a copy of it caught between its fork and the exec of `sleep` (which
  // still shows the script's path): each is part of the running script and ends with it.
  EXPECT_GE(TerminateTestProgram(script), 1);
  EXPECT_TRUE(testing::WaitFor([&] { return !running(); }));
}
#endif

TEST(TestHostTest, ALaunchedProgramGetsItsArgumentsAndEndsByNameInMixedCase) {
  testing::TemporaryFolder folder;
  // A name of this test's own, so parallel tests never end each other's helper.
  const std::string helper = folder.File("recorder-launch-" + std::to_string(CurrentProcessId()) +
                                         testing::kExecutableSuffix);
  std::filesystem::copy_file(testing::programs::kArgvRecorder, helper);
  const TestProgramSetup play{.TextBefore = "-play ", .TextAfter = " -full", .QuoteTarget = true};
  ASSERT_TRUE(LaunchProgram(helper, play.Parameters(folder.File("a b.mp3"))));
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

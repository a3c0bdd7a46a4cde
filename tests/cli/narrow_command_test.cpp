#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <filesystem>

#include "combos/combination_file.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRows = 100;

// A source of zero bytes and a combination file whose row i writes 55 at address 10·i; the
// picky parser chokes on the bytes the test names.
class NarrowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("song.bin");
    testing::WriteBytes(source, Bytes(2048, 0));
    std::vector<Combination> rows;
    for (std::size_t row = 0; row < kRows; ++row)
      rows.push_back({0x00, 0x55, static_cast<std::uint32_t>(10 * row)});
    WriteCombinationFile(folder.File("run.cmb"), rows);
  }

  testing::ChildResult Narrow(const std::string& parserArguments, std::vector<std::string> options,
                              const std::function<bool()>& interruptWhen = {},
                              const std::string& program = testing::programs::kPickyParser) {
    std::vector<std::string> arguments{"narrow",  "run.cmb",   "--source",
                                       source,    "--program", program,
                                       "--quote", "--after",   " " + parserArguments};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string(),
                               interruptWhen);
  }

  testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(NarrowCommandTest, PrintsTheRowsFoundAndWritesThemOut) {
  struct Case {
    const char* parser;
    std::vector<std::string> options;
    std::vector<std::uint32_t> found;
    const char* printed;
  };
  const Case cases[] = {
      {"all:70,500 crash", {"--when", "crash"}, {7, 50}, "7,50\n"},
      {"any:70,500 exit:4", {"--each", "--jobs", "2"}, {7, 50}, "7,50\n"},
      {"any:120 print:BOOM",
       {"--when", "output:BOOM", "--rows", "30,12,5,12", "--bare-name"},
       {12},
       "12\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parser);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--target", "found.bin", "--out", "found.cmb"});
    const testing::ChildResult result = Narrow(c.parser, options);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, c.printed);
    EXPECT_NE(result.err.find(" rows matter ("), std::string::npos) << result.err;
    // The target holds the found rows' bytes and nothing else; the source is untouched.
    Bytes expected(2048, 0);
    std::vector<Combination> found;
    for (const std::uint32_t row : c.found) {
      expected[10 * row] = 0x55;
      found.push_back({0x00, 0x55, 10 * row});
    }
    EXPECT_EQ(testing::ReadBytes(folder.File("found.bin")), expected);
    EXPECT_EQ(testing::ReadBytes(source), Bytes(2048, 0));
    std::vector<Combination> written;
    CombinationFileReader reader;
    ReadCombinationFile(
        reader, folder.File("found.cmb"), [] {},
        [&](const Combination& row) { written.push_back(row); });
    EXPECT_EQ(written, found);
  }
}

TEST_F(NarrowCommandTest, EachFindsTheRowsThatGroupsHidAndSaysTheTestIsNotMonotone) {
  // Rows 7 and 8 crash the parser alone, not together: every group holding both says "no". Few
  // rows, so that the check of the groups tries each of them alone.
  const testing::ChildResult result =
      Narrow("odd:70,80,500 crash",
             {"--each", "--when", "crash", "--jobs", "2", "--rows", "3,7,8,20,50,60"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "7,8,50\n");
  EXPECT_NE(result.err.find("The test is not monotone: "), std::string::npos) << result.err;
}

TEST_F(NarrowCommandTest, OverwriteWritesTheFoundRowsIntoTheSource) {
  const testing::ChildResult result = Narrow("any:330 crash", {"--overwrite"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "33\n");
  Bytes expected(2048, 0);
  expected[330] = 0x55;
  EXPECT_EQ(testing::ReadBytes(source), expected);
}

TEST_F(NarrowCommandTest, ATestThatCannotTellTheRowsApartIsRefused) {
  struct Case {
    const char* parser;
    std::vector<std::string> options;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"any:70 crash", {"--when", "hang"}, 1, "With all 100 rows the test program crashed"},
      {"always exit:2", {}, 1, "Without any row the test program also exited with code 2: "},
      {"any:70 crash",
       {"--rows", "3,100"},
       2,
       "--rows: the file has 100 rows, so there is no row 100 (counted from 0)"},
      {"any:70 crash", {"--when", "sometimes"}, 2, "sometimes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parser);
    const testing::ChildResult result = Narrow(c.parser, c.options);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
#ifndef _WIN32  // where a file name may hold a double quote
  const auto quoted = Narrow("any:70 crash", {"--target", "fo\"und.bin"});
  EXPECT_EQ(quoted.exitStatus, 1);
  EXPECT_NE(quoted.err.find("The target's name \"fo\"und.bin\" holds a double quote"),
            std::string::npos)
      << quoted.err;
#endif
  const auto run = Narrow("any:70 crash", {}, {}, folder.File("missing-program"));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Cannot start "), std::string::npos) << run.err;
}

TEST_F(NarrowCommandTest, AProgramNamedFromHereIsFoundThoughRunsGoElsewhere) {
  const std::string name = "picky-here" + std::string(testing::kExecutableSuffix);
  std::filesystem::copy_file(testing::programs::kPickyParser, folder.Path() / name);
  const testing::ChildResult result =
      Narrow("any:70 crash", {"--when", "crash"}, {}, std::string(".") + "/" + name);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "7\n");
}

TEST_F(NarrowCommandTest, CtrlCPrintsTheRowsSoFarAndLeavesNothingBehind) {
  testing::TemporaryFolder programs;
  const std::string parser =
      programs.File("picky-interrupted" + std::string(testing::kExecutableSuffix));
  std::filesystem::copy_file(testing::programs::kPickyParser, std::filesystem::u8path(parser));
  // Every run with row 7 hangs for the whole minute allowed: the search is still at it.
  const testing::ChildResult result = Narrow(
      "any:70 spawn-hang", {"--when", "hang", "--timeout", "60"},
      [&] { return testing::ProgramRunning(parser); }, parser);
#ifdef _WIN32
  GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(result);
#endif
  ASSERT_TRUE(result.interruptDelivered);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_EQ(result.out.substr(0, 6), "0,1,2,") << "all rows: nothing was ruled out yet";
  EXPECT_NE(result.err.find("The search was cancelled after "), std::string::npos) << result.err;
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
      << "a test run is still going";
  EXPECT_EQ(testing::ReadBytes(source), Bytes(2048, 0));
}

#ifndef _WIN32
// Starts glitchmill-cli narrow in the test's folder without waiting, its scratch folders made in
// `scratch`.
pid_t StartNarrow(const std::vector<std::string>& arguments, const std::string& folder,
                  const std::string& scratch) {
  std::vector<std::string> all{testing::programs::kCli, "narrow"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::string temporary = "TMPDIR=" + scratch;
  std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
  char* environment[] = {temporary.data(), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t started = 0;
  posix_spawn(&started, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

TEST_F(NarrowCommandTest, AClosedTerminalOrAKillEndsEveryTestRunAndNoCopyIsLeftForLong) {
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case c : {Case{SIGHUP, "picky-hup"}, Case{SIGKILL, "picky-killed"}}) {
    SCOPED_TRACE(c.name);
    testing::TemporaryFolder scratch;
    const std::string parser = folder.File(c.name);
    std::filesystem::copy_file(testing::programs::kPickyParser, std::filesystem::u8path(parser));
    // Runs with row 7 hang for a minute; with two jobs two of them run at once.
    const pid_t narrow =
        StartNarrow({"run.cmb", "--source", source, "--program", parser, "--quote", "--after",
                     " any:70 hang", "--when", "hang", "--timeout", "60", "--jobs", "2"},
                    folder.Path().string(), scratch.Path().string());
    ASSERT_GT(narrow, 0);
    ASSERT_TRUE(testing::WaitFor([&] { return testing::ProgramRunning(parser); }));
    ::kill(narrow, c.signal);
    int status = 0;
    ::waitpid(narrow, &status, 0);
    EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
        << "a test run outlived the search";
    if (c.signal == SIGHUP) {
      // As Ctrl+C: the search ends itself, and its scratch folder goes with it.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
      EXPECT_TRUE(testing::NamesIn(scratch.Path().string()).empty());
    } else {
      // Killed outright, it leaves its scratch folder, which the next search removes.
      EXPECT_EQ(testing::NamesIn(scratch.Path().string()).size(), 1u);
      const pid_t next =
          StartNarrow({"run.cmb", "--source", source, "--program", testing::programs::kPickyParser,
                       "--quote", "--after", " any:70 crash", "--target", "next.bin"},
                      folder.Path().string(), scratch.Path().string());
      ::waitpid(next, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(testing::NamesIn(scratch.Path().string()).empty());
    }
    testing::EndRunningCopies(parser);
  }
}
#endif

}  // namespace
}  // namespace glitchmill

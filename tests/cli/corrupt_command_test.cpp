#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

class CorruptCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("song.mp3");
    testing::WriteBytes(source, CountingBytes(256));
  }

  testing::ChildResult Cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "corrupt");
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string());
  }

  testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(CorruptCommandTest, TheVersionIsAskedForWithoutASubcommand) {
  const auto result = testing::RunProgram(testing::programs::kCli, {"--version"},
                                          folder.Path().string());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.rfind("glitchmill-cli 2.", 0), 0u) << result.out;
}

TEST_F(CorruptCommandTest, ACompletedRunPrintsItsTargetAndWritesCombosAndLog) {
  const auto result = Cli({source, "--address", "all:00000010-00000012", "--value", "inc:01",
                           "--fixed-name", "--log", "--combos", "run.cmb", "--seed", "1"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string target = folder.File("corrupt.mp3");
  EXPECT_EQ(result.out, target + "\n");
  EXPECT_EQ(result.err, "");
  auto expected = CountingBytes(256);
  expected[0x10] = 0x11;
  expected[0x11] = 0x12;
  expected[0x12] = 0x13;
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(ReadBytes(source), CountingBytes(256));
  EXPECT_EQ(ReadBytes(folder.File("run.cmb")),
            (Bytes{0x10, 0x11, 0, 0, 0x10, 0,    0, 0, 0x11, 0x12, 0, 0,
                   0x11, 0,    0, 0, 0x12, 0x13, 0, 0, 0x12, 0,    0, 0}));
  const std::string log = testing::ReadText(target + ".log");
  EXPECT_EQ(log.substr(log.size() - 42), "Corruption process completed successfully!");
}

TEST_F(CorruptCommandTest, TheSameSeedGivesTheSameNameAndBytes) {
  const auto first = Cli({source, "--count", "50", "--seed", "99"});
  const Bytes firstBytes = ReadBytes(first.out.substr(0, first.out.size() - 1));
  const auto second = Cli({source, "--count", "50", "--seed", "99"});
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(ReadBytes(second.out.substr(0, second.out.size() - 1)), firstBytes);
  EXPECT_NE(firstBytes, CountingBytes(256));
  const auto other = Cli({source, "--count", "50", "--seed", "100"});
  EXPECT_NE(other.out, first.out);
}

TEST_F(CorruptCommandTest, AFailedRunReportsLikeTheWindowAndStillWritesItsRows) {
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {{"--address", "single:00000100"}, "Incorrect hex expression?\n"},
      {{"--address", "range:00000020-00000010"}, "Incorrect hex expression\\range?\n"},
      {{"--value", "dec:zz"},
       "Exception caught. \nEConvertError: ''$zz'' is not a valid integer value\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> arguments = {source, "--target", "t.mp3", "--combos", "run.cmb"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "t.mp3\n");
    EXPECT_TRUE(std::filesystem::exists(folder.File("run.cmb")));
    EXPECT_TRUE(ReadBytes(folder.File("run.cmb")).empty());
  }
}

TEST_F(CorruptCommandTest, OverwriteChangesTheSourceItself) {
  const auto result = Cli(
      {source, "--overwrite", "--address", "single:00000001", "--value", "set:ab", "--seed", "1"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, source + "\n");
  EXPECT_EQ(ReadBytes(source)[1], 0xAB);
}

TEST_F(CorruptCommandTest, BadOptionsAreUsageErrorsThatTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {source, "--count", "0"},          {source, "--count", "1000000000"},
      {source, "--value", "double"},     {source, "--value", "set:100"},
      {source, "--address", "all:0010"}, {source, "--random-range", "20-20"},
      {source, "--sequence", "xy-10"},   {source, "--target", "t.mp3", "--overwrite"},
      {folder.File("missing.mp3")},      {},
  };
  for (const auto& arguments : cases) {
    const auto result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, 2) << (arguments.empty() ? "" : arguments.back());
    EXPECT_NE(result.err, "");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(CorruptCommandTest, HelpDocumentsEveryOptionWithAnExample) {
  const auto result = Cli({"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  for (const char* option :
       {"--count", "--value", "--random-range", "--sequence", "--address", "--search", "--target",
        "--overwrite", "--fixed-name", "--log", "--combos", "--seed"}) {
    EXPECT_NE(result.out.find(std::string("Example: ") + option), std::string::npos) << option;
  }
}

TEST_F(CorruptCommandTest, CtrlCEndsALongRunThroughItsFailurePath) {
  // The largest count with a log and rows: far longer than the moment it is given.
  std::vector<std::string> arguments{"corrupt",  source,   "--count", "999999999",
                                     "--target", "t.mp3",  "--log",   "--combos",
                                     "run.cmb",  "--seed", "3"};
  // Interrupted once its log is being written: the run is under way.
  const testing::ChildResult result =
      testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string(), [&] {
        std::error_code missing;
        return std::filesystem::file_size(std::filesystem::u8path(folder.File("t.mp3.log")),
                                          missing) > 0 &&
               !missing;
      });
#ifdef _WIN32
  GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(result);
#endif
  ASSERT_TRUE(result.interruptDelivered);
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_EQ(result.err, "Exception caught. \nEAbort: Operation aborted\n");
  EXPECT_EQ(result.out, "t.mp3\n");
  // The log ends with the failure; the rows so far were written out, whole.
  const std::string log = testing::ReadText(folder.File("t.mp3.log"));
  EXPECT_TRUE(log.ends_with("\r\nException caught. \nEAbort: Operation aborted"))
      << log.substr(log.size() - 80);
  const auto rows = std::filesystem::file_size(std::filesystem::u8path(folder.File("run.cmb")));
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(rows % 8, 0u);
}

}  // namespace
}  // namespace glitchmill

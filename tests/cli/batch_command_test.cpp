#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

class BatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("song.mp3");
    testing::WriteBytes(source, CountingBytes(4096));
  }

  testing::ChildResult Cli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string());
  }

  testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(BatchCommandTest, ApplyReproducesARecordedRunAndRevertUndoesIt) {
  const auto corrupt = Cli({"corrupt", source, "--count", "500", "--seed", "3", "--target",
                            "corrupted.mp3", "--combos", "run.cmb"});
  ASSERT_EQ(corrupt.exitStatus, 0) << corrupt.err;
  const Bytes corrupted = ReadBytes(folder.File("corrupted.mp3"));

  const auto apply =
      Cli({"apply", "run.cmb", "--source", source, "--target", "again.mp3", "--notify-mismatch"});
  EXPECT_EQ(apply.exitStatus, 0) << apply.err;
  EXPECT_EQ(apply.out, "again.mp3\n");
  EXPECT_EQ(apply.err, "");
  EXPECT_EQ(ReadBytes(folder.File("again.mp3")), corrupted);

  // Reverting in reverse order would be exact; in list order a repeated address ends with the
  // old value of its last row, which is the original byte only for addresses visited once.
  const auto revert =
      Cli({"revert", "run.cmb", "--source", folder.File("corrupted.mp3"), "--overwrite"});
  EXPECT_EQ(revert.exitStatus, 0) << revert.err;
  const Bytes reverted = ReadBytes(folder.File("corrupted.mp3"));
  int restored = 0;
  for (std::size_t i = 0; i < reverted.size(); ++i)
    restored += reverted[i] == CountingBytes(4096)[i];
  EXPECT_GT(restored, 4000);
}

TEST_F(BatchCommandTest, RowsChooseWhatIsWrittenAndRowZeroMakesTheFreshCopy) {
  ASSERT_EQ(Cli({"corrupt", source, "--address", "all:00000010-00000013", "--value", "zero",
                 "--target", "t.mp3", "--combos", "run.cmb"})
                .exitStatus,
            0);
  testing::WriteBytes(folder.File("t.mp3"), Bytes(4096, 0xEE));
  ASSERT_EQ(Cli({"apply", "run.cmb", "--source", source, "--target", "t.mp3", "--rows", "1,3"})
                .exitStatus,
            0);
  Bytes expected(4096, 0xEE);
  expected[0x11] = expected[0x13] = 0;
  EXPECT_EQ(ReadBytes(folder.File("t.mp3")), expected);
  ASSERT_EQ(
      Cli({"apply", "run.cmb", "--source", source, "--target", "t.mp3", "--rows", "0"}).exitStatus,
      0);
  expected = CountingBytes(4096);
  expected[0x10] = 0;
  EXPECT_EQ(ReadBytes(folder.File("t.mp3")), expected);
  // Rows run in row order, each once, whatever order they are given in: row 0's fresh copy
  // comes first and keeps row 3's byte.
  ASSERT_EQ(Cli({"apply", "run.cmb", "--source", source, "--target", "t.mp3", "--rows", "3,0,3"})
                .exitStatus,
            0);
  expected[0x13] = 0;
  EXPECT_EQ(ReadBytes(folder.File("t.mp3")), expected);
}

TEST_F(BatchCommandTest, BadFilesAndRowsAreReported) {
  testing::WriteBytes(folder.File("short.cmb"), Bytes(5, 1));
  const auto shortFile = Cli({"apply", "short.cmb", "--source", source});
  EXPECT_EQ(shortFile.exitStatus, 1);
  EXPECT_EQ(shortFile.err,
            "Exception caught. \nEInOutError: Read beyond end of file \"short.cmb\"\n");

  testing::WriteBytes(folder.File("one.cmb"), Bytes(8, 1));
  const auto badRow = Cli({"revert", "one.cmb", "--source", source, "--rows", "1"});
  EXPECT_EQ(badRow.exitStatus, 2);
  EXPECT_NE(badRow.err.find("no row 1"), std::string::npos);
  EXPECT_EQ(Cli({"apply", "missing.cmb", "--source", source}).exitStatus, 2);
}

}  // namespace
}  // namespace glitchmill

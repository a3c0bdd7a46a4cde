// Faults from outside the program during a run: a full disk, permissions, files that change
// underneath. Each ends with its message, nothing left open and nothing written that should
// not be.

#include <filesystem>
#include <map>

#include "engine/corruption_run.h"
#include "platform/path_text.h"
#include "run_fixture.h"
#include "support/file_size.h"
#include "support/full_disk.h"
#include "support/small_file_system.h"
#include "support/system_reasons.h"
#include "support/unprivileged_child.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;

using CorruptionRunFaultTest = testing::RunFixture;

constexpr char kClosing[] = "Error when closing files. Please restart application.";

// Runs in the child and tells what went wrong there: empty when the run ended as `expected`, with
// those messages, and left no file open.
std::string Verdict(testing::RunScene& run, RunOutcome expected,
                    const std::vector<std::string>& messages) {
  const std::size_t openBefore = testing::OpenFileCount();  // the child has a pipe of its own
  if (run.Corrupt() != expected) return "the run ended otherwise";
  if (run.outward.Messages() != messages) {
    std::string got = "messages:";
    for (const auto& message : run.outward.Messages()) got += " [" + message + "]";
    return got;
  }
  return testing::OpenFileCount() == openBefore ? "" : "a file stayed open";
}

TEST_F(CorruptionRunFaultTest, ADiskFullWhileCopyingLeavesNoPartialTarget) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  testing::WriteBytes(source, CountingBytes(200000));
  const std::string problem = testing::RunWithFullDiskAt(100000, [&] {
    return Verdict(*this, RunOutcome::Failed,
                   {"Exception caught. \nEInOutError: Cannot copy \"" + source + "\" to \"" +
                        target + "\". File too large",
                    kClosing});
  });
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(testing::ReadBytes(source), CountingBytes(200000));
}

TEST_F(CorruptionRunFaultTest, ADiskFullWhileLoggingIsReportedWithTheLogsName) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  settings.MakeLog = true;
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "000000FF";
  settings.ValueMode = ValueMode::WriteZeroes;
  // Room for the copy, not for the log of 256 replacements, which fails as it is closed. The log
  // was open, so its failure is the one report: no second box about closing files.
  const std::string problem = testing::RunWithFullDiskAt(4096, [&] {
    return Verdict(*this, RunOutcome::Failed,
                   {"Exception caught. \nEInOutError: Cannot write to file \"" + target +
                    ".log\". File too large"});
  });
  EXPECT_EQ(problem, "");
  // The bytes were changed all the same, and the log holds what fitted.
  EXPECT_EQ(Target(), std::vector<std::uint8_t>(256, 0));
  EXPECT_EQ(std::filesystem::file_size(target + ".log"), 4096u);
}

// A sparse source of 16 MiB on a file system of 1 MiB: its copy keeps the holes and fits; the
// run's bytes then need disk blocks that are not there.
class FullFileSystemTest : public CorruptionRunFaultTest {
 protected:
  void SetUp() override {
    if (disk.Path().empty()) GTEST_SKIP() << disk.WhyNot();
    state.SourcePath = disk.Path() + "/sparse.bin";
    state.TargetPath = disk.Path() + "/0A1B2C3D.bin";
    testing::WriteBytes(state.SourcePath, {});
    std::filesystem::resize_file(std::filesystem::path(state.SourcePath), kSize);
    settings.AddCombos = true;
  }
  void TearDown() override {
    if (!disk.Path().empty()) CorruptionRunFaultTest::TearDown();
  }

  std::string NoSpace() const {
    return "Exception caught. \nEInOutError: Cannot write to file \"" + state.TargetPath +
           "\". No space left on device";
  }

  static constexpr std::uintmax_t kSize = std::uintmax_t{16} << 20;
  testing::SmallFileSystem disk{std::uint64_t{1} << 20};
};

TEST_F(FullFileSystemTest, RowsWhoseBytesNeverReachedTheFileLeaveTheList) {
  // Enough random visits that every block is kept in memory and written back at the end, where
  // the disk fills after a few of them.
  settings.Count = 4000;
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.Messages(), std::vector<std::string>{NoSpace()}) << "one report, no second box";
  ASSERT_FALSE(outward.rows.empty());
  EXPECT_LT(outward.rows.size(), 4000u);
  // Every row kept is in the file: the last row at each address holds its byte.
  const std::vector<std::uint8_t> written = testing::ReadBytes(state.TargetPath);
  std::map<std::uint32_t, std::uint8_t> last;
  for (const Combination& row : outward.rows) last[row.Address] = row.New;
  for (const auto& [address, value] : last) ASSERT_EQ(written[address], value) << address;
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(state.SourcePath)), kSize);
}

TEST_F(FullFileSystemTest, AConfinedRunOnAFullDiskFailsBeforeItsFirstByte) {
  // Something else took the disk; the range's blocks cannot be had.
  testing::WriteBytes(disk.Path() + "/filler.bin", std::vector<std::uint8_t>(1 << 20, 1));
  for (const AddressMode mode : {AddressMode::SingleAddress, AddressMode::AllInRange}) {
    SCOPED_TRACE(static_cast<int>(mode));
    outward = {};
    settings.AddressMode = mode;
    settings.SingleAddressText = "00012345";
    settings.RangeStartText = "00100000";
    settings.RangeEndText = "0010FFFF";
    state.LastOldValue = 0x99;
    EXPECT_EQ(Corrupt(), RunOutcome::Failed);
    EXPECT_EQ(outward.Messages(), std::vector<std::string>{NoSpace()});
    EXPECT_EQ(state.LastOldValue, 0x99) << "no byte was visited";
    EXPECT_TRUE(outward.rows.empty());
  }
}

// A range rewritten while the source is copied: holes it leaves as they are stay holes, and one
// whose bytes need more disk than there is leaves the target as it was.
TEST_F(FullFileSystemTest, ARangeRewrittenWhileCopyingKeepsHolesOrLeavesNoTarget) {
  settings.AddCombos = false;
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "00FFFFFF";
  settings.ValueMode = ValueMode::WriteZeroes;
  settings.SearchCondition = SearchCondition::SpecifiedByte;
  settings.SearchByteText = "33";  // no byte of a hole
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(state.TargetPath)), kSize);

  settings.ValueMode = ValueMode::IncreaseBy;
  settings.StepText = "01";
  settings.SearchCondition = SearchCondition::AllBytes;
  state.LastOldValue = 0x99;
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  const std::vector<std::string> messages = outward.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("No space left on device"), std::string::npos) << messages[0];
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(state.TargetPath)), kSize);
  EXPECT_EQ(testing::NamesIn(disk.Path()).size(), 2u) << "the source and the target, no copy";
  EXPECT_EQ(state.LastOldValue, 0x99);
}

TEST_F(CorruptionRunFaultTest, AFolderWithoutWriteAccessGetsNoTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's read-only attribute does not keep new files out of it";
#endif
  const std::filesystem::path locked = folder.Path() / "locked";
  std::filesystem::create_directory(locked);
  state.TargetPath = Utf8FromPath(locked / "0A1B2C3D.mp3");
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string problem = testing::RunUnprivileged([&] {
    return Verdict(*this, RunOutcome::Failed,
                   {"Exception caught. \nEInOutError: Cannot copy \"" + source + "\" to \"" +
                        state.TargetPath + "\". " + testing::PermissionDeniedReason(),
                    kClosing});
  });
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

TEST_F(CorruptionRunFaultTest, AReadOnlySourceGivesACopyThatCanBeChanged) {
  GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS();
  // Selecting a read-only source is refused; this one lost its write permission afterwards.
  testing::MakeReadOnly(source);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);  // any user may copy
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00000010";
  settings.ValueMode = ValueMode::WriteZeroes;
  const std::string problem =
      testing::RunUnprivileged([&] { return Verdict(*this, RunOutcome::Completed, {}); });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(testing::ReadBytes(source), CountingBytes(256));
  auto expected = CountingBytes(256);
  expected[0x10] = 0;
  EXPECT_EQ(Target(), expected);
}

// The run measures the target it opens, not what was measured at selection.
TEST_F(CorruptionRunFaultTest, ASourceThatShrankSinceItWasMeasuredIsTakenAtItsNewSize) {
  state.LastAddress = 255;  // as measured when it was selected
  ASSERT_TRUE(testing::ResizeFile(source, 16));
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "000000FF";
  settings.ValueMode = ValueMode::WriteZeroes;
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.Messages(), std::vector<std::string>{"Incorrect hex expression\\range?"});
  EXPECT_EQ(Target(), CountingBytes(16));

  state.LastAddress = 255;
  settings.AddressMode = AddressMode::RandomAddresses;
  settings.Count = 200;
  EXPECT_EQ(Corrupt(), RunOutcome::Completed);
  EXPECT_EQ(Target(), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(state.LastAddress, 15);
}

}  // namespace
}  // namespace glitchmill

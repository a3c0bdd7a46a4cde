#include "combos/combination_batch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/corruption_run.h"
#include "recording_outward_operations.h"
#include "support/open_files.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// Five combinations at 10..14 of a source of counting bytes: old = the source's byte there,
// new = A0 + row.
class CombinationBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("song.mp3");
    target = folder.File("target.mp3");
    WriteBytes(source, CountingBytes(256));
    for (std::uint8_t row = 0; row < 5; ++row) {
      list.Append({static_cast<std::uint8_t>(0x10 + row), static_cast<std::uint8_t>(0xA0 + row),
                   static_cast<std::uint32_t>(0x10 + row)});
    }
    state.SourcePath = source;
    state.TargetPath = target;
    batch.Settings.AutoRandomize = false;
  }

  void Select(std::initializer_list<std::size_t> rows) { selected.assign(rows); }
  void SelectAll() {
    selected.clear();
    for (std::size_t row = 0; row < list.RowCount(); ++row) selected.push_back(row);
  }

  BatchOutcome Run() { return RunCombinationBatch(list, selected, batch, state, outward); }

  testing::TemporaryFolder folder;
  std::string source;
  std::string target;
  CombinationList list;
  std::vector<std::size_t> selected;
  CombinationBatch batch;
  SessionState state;
  testing::RecordingOutwardOperations outward;
};

TEST_F(CombinationBatchTest, RowZeroStartsFromAFreshCopyOtherRowsWriteIntoTheTargetAsItStands) {
  WriteBytes(target, Bytes(256, 0xEE));
  Select({0, 3});
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  auto fresh = CountingBytes(256);
  fresh[0x10] = 0xA0;
  fresh[0x13] = 0xA3;
  EXPECT_EQ(ReadBytes(target), fresh);

  WriteBytes(target, Bytes(256, 0xEE));
  Select({1, 3});
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  Bytes asItStood(256, 0xEE);
  asItStood[0x11] = 0xA1;
  asItStood[0x13] = 0xA3;
  EXPECT_EQ(ReadBytes(target), asItStood);
  EXPECT_TRUE(outward.Messages().empty());
}

TEST_F(CombinationBatchTest, RevertingAllRestoresTheOldValuesWithoutWarnings) {
  auto corrupted = CountingBytes(256);
  for (std::uint8_t row = 0; row < 5; ++row) corrupted[0x10 + row] = 0xA0 + row;
  WriteBytes(source, corrupted);
  SelectAll();
  batch.Direction = BatchDirection::Revert;
  batch.NotifyMismatch = true;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_EQ(ReadBytes(target), CountingBytes(256));
  EXPECT_TRUE(outward.Messages().empty());
}

TEST_F(CombinationBatchTest, AMismatchIsReportedAndTheByteWrittenAllTheSame) {
  WriteBytes(source, Bytes(256, 0x7F));
  list.Clear();
  list.Append({0x00, 0x42, 0x20});
  SelectAll();
  batch.NotifyMismatch = true;
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_EQ(outward.Messages(),
            std::vector<std::string>{
                "Warning: Old Value Mismatch\nFile's Data: 7F\nCombination's Data: 00"});
  EXPECT_EQ(ReadBytes(target)[0x20], 0x42);
}

TEST_F(CombinationBatchTest, AnAddressBeyondTheFileIsReportedOnlyInRowZero) {
  list.SetCellText(0, CombinationColumn::Address, "00001000");
  list.SetCellText(2, CombinationColumn::Address, "00002000");
  batch.NotifyMismatch = true;
  SelectAll();
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  // Row 0 made its fresh copy before its address failed; the other rows write into that copy.
  EXPECT_EQ(outward.Messages(), std::vector<std::string>{"Incorrect hex expression?"});
  const Bytes bytes = ReadBytes(target);
  EXPECT_EQ(bytes[0x11], 0xA1);
  EXPECT_EQ(bytes[0x12], 0x12);
  EXPECT_EQ(bytes[0x14], 0xA4);
}

TEST_F(CombinationBatchTest, OverwritingChangesTheSourceItself) {
  batch.Settings.OverwriteSource = true;
  state.TargetPath = source;
  Select({0, 4});
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_EQ(ReadBytes(source)[0x10], 0xA0);
  EXPECT_EQ(ReadBytes(source)[0x14], 0xA4);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CombinationBatchTest, HiddenSettingsAreHeldOffAndRecordsNeverMade) {
  state.ByteSequence = {true, 0x30, 0x40, false};
  state.RandomizeTargetEveryRun = true;
  batch.Settings.MakeLog = true;
  batch.Settings.AddCombos = true;
  batch.Settings.HideWindow = true;
  batch.Settings.Count = 77;
  batch.Settings.ValueMode = ValueMode::WriteRandom;
  SelectAll();
  const std::size_t before = testing::OpenFileCount();
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  auto expected = CountingBytes(256);
  for (std::uint8_t row = 0; row < 5; ++row) expected[0x10 + row] = 0xA0 + row;
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_TRUE(state.ByteSequence.Enabled);
  EXPECT_TRUE(state.RandomizeTargetEveryRun);
  EXPECT_EQ(state.TargetPath, target);
  EXPECT_FALSE(std::filesystem::exists(target + ".log"));
  for (const auto& call : outward.calls) {
    EXPECT_TRUE(call == "yellow source+target") << call;
  }
  EXPECT_EQ(testing::OpenFileCount(), before);
}

TEST_F(CombinationBatchTest, ACellThatDoesNotConvertEndsTheBatch) {
  state.RandomizeTargetEveryRun = true;
  list.SetCellText(2, CombinationColumn::Old, "zz");
  SelectAll();
  EXPECT_EQ(Run(), BatchOutcome::Failed);
  EXPECT_EQ(outward.Messages(), std::vector<std::string>{kBatchProcessingError});
  const Bytes bytes = ReadBytes(target);
  EXPECT_EQ(bytes[0x11], 0xA1);
  EXPECT_EQ(bytes[0x12], 0x12);
  EXPECT_EQ(bytes[0x13], 0x13);
  EXPECT_TRUE(state.RandomizeTargetEveryRun);

  // Batch mode went with the batch: the next plain run starts from a fresh copy again.
  CorruptionSettings plain;
  plain.AutoRandomize = false;
  plain.AddressMode = AddressMode::SingleAddress;
  plain.SingleAddressText = "000000FF";
  ASSERT_EQ(CorruptionRun(plain, state, outward), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(target)[0x11], 0x11);
}

TEST_F(CombinationBatchTest, ACancelBetweenRowsKeepsTheRowsWrittenSoFar) {
  SelectAll();
  outward.cancelFrom = 3;
  EXPECT_EQ(Run(), BatchOutcome::Cancelled);
  EXPECT_EQ(outward.progress, 3);
  auto expected = CountingBytes(256);
  for (int row = 0; row < 3; ++row) expected[0x10 + row] = static_cast<std::uint8_t>(0xA0 + row);
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_TRUE(outward.Messages().empty());
}

TEST_F(CombinationBatchTest, NothingSelectedRunsNothing) {
  EXPECT_EQ(Run(), BatchOutcome::Completed);
  EXPECT_TRUE(outward.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace glitchmill

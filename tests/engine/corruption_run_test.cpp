#include <filesystem>
#include <map>
#include <set>

#include "engine/corruption_run.h"
#include "platform/path_text.h"
#include "run_fixture.h"
#include "support/file_size.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::Lines;
using testing::ReadBytes;

using CorruptionRunTest = testing::RunFixture;

TEST_F(CorruptionRunTest, EveryIterationReadsWhatThePreviousOneWrote) {
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00000010";
  settings.ValueMode = ValueMode::IncreaseBy;
  settings.Count = 5;
  settings.MakeLog = true;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  auto expected = CountingBytes(256);
  expected[0x10] = 0x15;
  EXPECT_EQ(Target(), expected);
  EXPECT_EQ(ReadBytes(source), CountingBytes(256));
  EXPECT_EQ(outward.calls,
            (std::vector<std::string>{"begin", "clear", "row 10 11 00000010", "row 11 12 00000010",
                                      "row 12 13 00000010", "row 13 14 00000010",
                                      "row 14 15 00000010", "yellow source+target", "end"}));
  EXPECT_EQ(state.LastAddress, 255);
  EXPECT_EQ(state.LastOldValue, 0x14);
  EXPECT_EQ(
      Log(),
      Lines({"Corruption process initialized...",
             "Copying file \"" + source + "\" to \"" + target + "\"...", "Opening file...",
             "Entering processing loop...", "Replaced \"$10\" with \"$11\" at address $00000010...",
             "Replaced \"$11\" with \"$12\" at address $00000010...",
             "Replaced \"$12\" with \"$13\" at address $00000010...",
             "Replaced \"$13\" with \"$14\" at address $00000010...",
             "Replaced \"$14\" with \"$15\" at address $00000010...", "Closing File..."}) +
          "Corruption process completed successfully!");
}

TEST_F(CorruptionRunTest, AllInRangeShowsTheRangeAsCountAndVisitsItInOrder) {
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000010";
  settings.RangeEndText = "0000001F";
  settings.ValueMode = ValueMode::WriteZeroes;
  settings.Count = 3;  // replaced by the range's size
  state.RangeStep = 1;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  EXPECT_EQ(outward.calls[2], "count 16");
  ASSERT_EQ(outward.rows.size(), 16u);
  for (std::uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(outward.rows[i], (Combination{static_cast<std::uint8_t>(0x10 + i), 0, 0x10 + i}));
  }
  auto expected = CountingBytes(256);
  std::fill(expected.begin() + 0x10, expected.begin() + 0x20, 0);
  EXPECT_EQ(Target(), expected);
}

TEST_F(CorruptionRunTest, RandomModesDrawOnlyInsideTheirBounds) {
  settings.ValueMode = ValueMode::WriteRandom;
  settings.Count = 4000;

  settings.AddressMode = AddressMode::RandomInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "00000001";
  state.RandomByteRange = {true, 10, 20};
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  std::map<std::uint32_t, int> addresses;
  std::set<int> values;
  for (const auto& row : outward.rows) {
    ++addresses[row.Address];
    values.insert(row.New);
  }
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_NEAR(addresses[0], 2000, 200);
  EXPECT_EQ(*values.begin(), 10);
  EXPECT_EQ(*values.rbegin(), 20);
  EXPECT_EQ(values.size(), 11u);

  testing::WriteBytes(source, {0x77});
  settings.AddressMode = AddressMode::RandomAddresses;
  settings.Count = 50;
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  for (const auto& row : outward.rows) EXPECT_EQ(row.Address, 0u);
  EXPECT_EQ(state.LastAddress, 0);
}

TEST_F(CorruptionRunTest, ASearchThatNothingMeetsLeavesAnUnchangedCopyAndLogsEachMismatch) {
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "00000002";
  settings.SearchCondition = SearchCondition::SpecifiedByte;
  settings.SearchByteText = "ff";
  settings.MakeLog = true;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  EXPECT_EQ(Target(), CountingBytes(256));
  EXPECT_TRUE(outward.rows.empty());
  EXPECT_EQ(Log(), Lines({"Corruption process initialized...",
                          "Copying file \"" + source + "\" to \"" + target + "\"...",
                          "Opening file...", "Entering processing loop...",
                          "Value at address $00000000 ($00) doesn't meet search conditions...",
                          "Value at address $00000001 ($01) doesn't meet search conditions...",
                          "Value at address $00000002 ($02) doesn't meet search conditions...",
                          "Closing File..."}) +
                       "Corruption process completed successfully!");
}

TEST_F(CorruptionRunTest, OverwritingTheSourceCopiesNothingAndKeepsTheTargetColour) {
  state.TargetPath = source;
  settings.OverwriteSource = true;
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00000003";
  settings.ValueMode = ValueMode::WriteZeroes;
  settings.MakeLog = true;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  EXPECT_EQ(ReadBytes(source)[3], 0);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(outward.calls[outward.calls.size() - 2], "yellow source");
  EXPECT_EQ(
      testing::ReadText(source + ".log"),
      Lines({"Corruption process initialized...", "Opening file...", "Entering processing loop...",
             "Replaced \"$03\" with \"$00\" at address $00000003...", "Closing File..."}) +
          "Corruption process completed successfully!");
}

TEST_F(CorruptionRunTest, TheLogWritesPathsInItsSingleByteEncodingAndIsLeftAloneWhenOff) {
  state.SourcePath = folder.File("caf\xC3\xA9.mp3");
  state.TargetPath = folder.File("\xE6\xBC\xA2.mp3");
  std::filesystem::copy_file(source, PathFromUtf8(state.SourcePath));
  settings.MakeLog = true;
  settings.AddCombos = false;
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  const std::string log = testing::ReadText(state.TargetPath + ".log");
  // The folder's own path is plain ASCII: the same bytes in either encoding.
  const std::string inFolder = folder.File("");
  const std::string copying =
      "Copying file \"" + inFolder + "caf\xE9.mp3\" to \"" + inFolder + "?.mp3\"...\r\n";
  EXPECT_NE(log.find(copying), std::string::npos) << log;

  testing::WriteBytes(state.TargetPath + ".log", {'k', 'e', 'p', 't'});
  settings.MakeLog = false;
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  EXPECT_EQ(testing::ReadText(state.TargetPath + ".log"), "kept");
}

TEST_F(CorruptionRunTest, BatchModeChangesThePreviousTargetWithoutAFreshCopy) {
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00000001";
  settings.ValueMode = ValueMode::WriteZeroes;
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  settings.BatchMode = true;
  settings.SingleAddressText = "00000002";
  settings.MakeLog = true;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  auto expected = CountingBytes(256);
  expected[1] = expected[2] = 0;
  EXPECT_EQ(Target(), expected);
  // The copying entry is written all the same.
  EXPECT_NE(Log().find("Copying file \"" + source + "\" to \"" + target + "\"...\r\n"),
            std::string::npos);
}

TEST_F(CorruptionRunTest, RowsAppendWhenNotClearedAndTheLogHoldsOnlyTheLastRun) {
  settings.AddressMode = AddressMode::SingleAddress;
  settings.ValueMode = ValueMode::WriteZeroes;
  settings.ClearCombos = false;
  settings.MakeLog = true;
  settings.SingleAddressText = "00000005";
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  settings.SingleAddressText = "00000006";
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);

  EXPECT_EQ(outward.rows, (std::vector<Combination>{{5, 0, 5}, {6, 0, 6}}));
  EXPECT_EQ(Log().find("$00000005"), std::string::npos);
  EXPECT_NE(Log().find("$00000006"), std::string::npos);

  settings.AddCombos = false;
  settings.ClearCombos = true;
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);
  EXPECT_TRUE(outward.rows.empty());
  EXPECT_EQ(std::count(outward.calls.begin(), outward.calls.end(), "begin"), 2);
}

TEST_F(CorruptionRunTest, ASequenceStartsAgainAtEveryRun) {
  settings.AddressMode = AddressMode::SingleAddress;
  settings.ValueMode = ValueMode::WriteSpecifiedValue;
  settings.Count = 10;
  state.ByteSequence = {true, 10, 13, false};
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Corrupt(), RunOutcome::Completed);
    std::vector<int> values;
    for (const auto& row : outward.rows) values.push_back(row.New);
    EXPECT_EQ(values, (std::vector<int>{10, 11, 12, 13, 10, 11, 12, 13, 10, 11}));
  }
}

TEST_F(CorruptionRunTest, HidesTheWindowAndDrawsANewNameAtTheEndWhenAsked) {
  settings.HideWindow = true;
  settings.AddCombos = false;
  settings.ClearCombos = false;
  state.RandomizeTargetEveryRun = true;
  EXPECT_EQ(Corrupt(), RunOutcome::Completed);
  EXPECT_EQ(outward.calls,
            (std::vector<std::string>{"hide", "yellow source+target", "show", "new target name"}));
}

TEST_F(CorruptionRunTest, AFileOf2GiBOrMoreIsReachableUpToItsFirst2GiB) {
  ASSERT_TRUE(testing::ResizeFile(source, std::uint64_t{3} << 30));
  settings.OverwriteSource = true;
  state.TargetPath = source;
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "7FFFFFFE";
  settings.RangeEndText = "7FFFFFFF";
  settings.ValueMode = ValueMode::DecreaseBy;

  EXPECT_EQ(Corrupt(), RunOutcome::Completed);

  EXPECT_EQ(state.LastAddress, 0x7FFFFFFF);
  EXPECT_EQ(outward.rows, (std::vector<Combination>{{0, 0xFF, 0x7FFFFFFE}, {0, 0xFF, 0x7FFFFFFF}}));
  settings.AddressMode = AddressMode::RandomAddresses;
  settings.Count = 200;
  EXPECT_EQ(Corrupt(), RunOutcome::Completed);
  std::uint32_t highest = 0;
  for (const auto& row : outward.rows) highest = std::max(highest, row.Address);
  EXPECT_GT(highest, 0x40000000u);
}

TEST_F(CorruptionRunTest, ARangeTooLongForTheCountIsKeptWithinTheCountsBounds) {
  ASSERT_TRUE(testing::ResizeFile(source, std::uint64_t{2} << 30));
  settings.OverwriteSource = true;
  state.TargetPath = source;
  settings.AddressMode = AddressMode::AllInRange;
  // 80000000 addresses (a negative number as a signed 32-bit count): the largest count.
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "7FFFFFFF";
  // A value that does not convert ends the run at its first visit, once the count is shown.
  settings.ValueMode = ValueMode::IncreaseBy;
  settings.StepText = "XY";

  EXPECT_EQ(Corrupt(), RunOutcome::Failed);

  EXPECT_EQ(outward.calls[2], "count 999999999");
  EXPECT_TRUE(outward.rows.empty());
}

}  // namespace
}  // namespace glitchmill

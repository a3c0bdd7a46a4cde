// The run takes shortcuts where nothing records what it does (a range rewritten while the source
// is copied, random bytes drawn ahead and stored unread). A shortcut must give exactly what the
// step-by-step run gives: the same target, the same boxes, the same generator afterwards. Runs
// that keep a log and rows take no shortcut, so each random setting runs both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/corruption_run.h"
#include "recording_outward_operations.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

std::string Hex(std::uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Addresses where the run's rules change: inside a 4 KiB file, just past it, from 80000000 up
// (negative as 32-bit numbers), and now and then text that does not convert.
std::string AnAddress(std::mt19937& draw) {
  switch (draw() % 8) {
    case 0: return Hex(0x80000000u + draw() % 0x10, 8);
    case 1: return Hex(0xFFFFFFF0u + draw() % 0x10, 8);
    case 2: return Hex(0x1000 - draw() % 8, 8);
    case 3: return Hex(0x1000 + draw() % 0x40, 8);
    case 4: return draw() % 4 == 0 ? "0000XYZ1" : Hex(draw() % 0x20, 8);
    default: return Hex(draw() % 0x1000, 8);
  }
}

std::string AByte(std::mt19937& draw) { return draw() % 40 == 0 ? "G1" : Hex(draw() % 256, 2); }

struct Setting {
  CorruptionSettings settings;
  RandomByteRangeParameters randomByteRange;
  ByteSequenceParameters byteSequence;
};

Setting ARandomSetting(std::mt19937& draw) {
  Setting s;
  CorruptionSettings& c = s.settings;
  c.AutoRandomize = false;
  c.AddressMode = static_cast<AddressMode>(draw() % 4);
  c.ValueMode = static_cast<ValueMode>(draw() % 5);
  c.SearchCondition = static_cast<SearchCondition>(draw() % 3);
  c.Count = static_cast<std::int32_t>(1 + draw() % (draw() % 2 ? 20 : 5000));
  c.SingleAddressText = AnAddress(draw);
  c.RangeStartText = AnAddress(draw);
  c.RangeEndText = AnAddress(draw);
  c.SpecifiedValue = static_cast<std::uint8_t>(draw());
  c.StepText = AByte(draw);
  c.SearchByteText = AByte(draw);
  c.SearchLowText = AByte(draw);
  c.SearchHighText = AByte(draw);
  s.randomByteRange = {draw() % 3 == 0, static_cast<std::int64_t>(draw() % 256),
                       static_cast<std::int64_t>(draw() % 256)};
  const auto start = static_cast<std::int64_t>(draw() % 256);
  const auto end = static_cast<std::int64_t>(draw() % 256);
  s.byteSequence = {draw() % 3 == 0, start, end, start > end};
  return s;
}

struct Result {
  RunOutcome outcome;
  std::vector<std::uint8_t> target;
  std::vector<std::string> messages;
  std::uint8_t lastOldValue;
  std::uint64_t generatorAfter;
  bool operator==(const Result&) const = default;
};

// One run in `folder` (whose messages name its files), on a fresh copy of a 4 KiB source.
// `cancelFrom`: the progress from which the front end asks to stop; -1 never.
Result RunOnce(const testing::TemporaryFolder& folder, const Setting& setting, bool recorded,
               std::int64_t cancelFrom = -1) {
  std::filesystem::remove_all(folder.Path());
  std::filesystem::create_directory(folder.Path());
  std::vector<std::uint8_t> source(4096);
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 5));
  testing::WriteBytes(folder.File("s.bin"), source);
  SessionState state;
  state.SourcePath = folder.File("s.bin");
  state.TargetPath = folder.File("t.bin");
  state.Random.Seed(42);
  state.LastOldValue = 0x99;
  state.RandomByteRange = setting.randomByteRange;
  state.ByteSequence = setting.byteSequence;
  CorruptionSettings settings = setting.settings;
  settings.MakeLog = recorded;
  settings.AddCombos = recorded;
  testing::RecordingOutwardOperations outward;
  outward.cancelFrom = cancelFrom;
  const RunOutcome outcome = CorruptionRun(settings, state, outward);
  return {outcome, testing::ReadBytes(state.TargetPath), outward.Messages(), state.LastOldValue,
          static_cast<std::uint64_t>(state.Random.Between(0, std::int64_t{1} << 62))};
}

TEST(FastPathDifferentialTest, EveryShortcutGivesWhatTheStepByStepRunGives) {
  std::mt19937 draw(20261217);
  const testing::TemporaryFolder folder;
  for (int i = 0; i < 400; ++i) {
    const Setting setting = ARandomSetting(draw);
    const CorruptionSettings& c = setting.settings;
    SCOPED_TRACE("case " + std::to_string(i) + ": mode " +
                 std::to_string(static_cast<int>(c.AddressMode)) + " " + c.SingleAddressText +
                 " " + c.RangeStartText + "-" + c.RangeEndText + " value " +
                 std::to_string(static_cast<int>(c.ValueMode)) + " search " +
                 std::to_string(static_cast<int>(c.SearchCondition)) + " count " +
                 std::to_string(c.Count));
    const Result shortcut = RunOnce(folder, setting, false);
    const Result stepByStep = RunOnce(folder, setting, true);
    ASSERT_EQ(shortcut.outcome, stepByStep.outcome);
    ASSERT_EQ(shortcut.messages, stepByStep.messages);
    ASSERT_TRUE(shortcut.target == stepByStep.target) << "the targets differ";
    ASSERT_EQ(shortcut.lastOldValue, stepByStep.lastOldValue);
    ASSERT_EQ(shortcut.generatorAfter, stepByStep.generatorAfter);
  }
}

// Random bytes stored unread go a batch, or a checkpoint's stretch, at a time (the commonest
// run, random addresses of the whole file and any byte, has a loop of its own): across the
// checkpoints (every 65,536 iterations), and cancelled at one, a run must leave what the
// step-by-step run leaves.
TEST(FastPathDifferentialTest, LongRandomRunsAndCancelledOnesEndAsTheStepByStepRunEnds) {
  const testing::TemporaryFolder folder;
  Setting wholeFile;
  wholeFile.settings.AutoRandomize = false;
  wholeFile.settings.AddressMode = AddressMode::RandomAddresses;
  wholeFile.settings.ValueMode = ValueMode::WriteRandom;
  Setting inRange = wholeFile;
  inRange.settings.AddressMode = AddressMode::RandomInRange;
  inRange.settings.RangeStartText = "00000010";
  inRange.settings.RangeEndText = "00000FFF";
  Setting someBytes = wholeFile;
  someBytes.randomByteRange = {true, 0x20, 0x7F};
  for (const Setting* setting : {&wholeFile, &inRange, &someBytes}) {
    for (const std::int32_t count : {65536, 65537, 131073, 200000}) {
      for (const std::int64_t cancelFrom : {std::int64_t{-1}, std::int64_t{65536}}) {
        SCOPED_TRACE("setting " + std::to_string(setting - &wholeFile) + ", count " +
                     std::to_string(count) + ", cancel from " + std::to_string(cancelFrom));
        Setting counted = *setting;
        counted.settings.Count = count;
        const Result shortcut = RunOnce(folder, counted, false, cancelFrom);
        const Result stepByStep = RunOnce(folder, counted, true, cancelFrom);
        EXPECT_EQ(shortcut.outcome, cancelFrom < 0 || count <= 131072 ? RunOutcome::Completed
                                                                        : RunOutcome::Failed);
        EXPECT_EQ(shortcut.outcome, stepByStep.outcome);
        EXPECT_EQ(shortcut.messages, stepByStep.messages);
        EXPECT_TRUE(shortcut.target == stepByStep.target) << "the targets differ";
        EXPECT_EQ(shortcut.lastOldValue, stepByStep.lastOldValue);
        EXPECT_EQ(shortcut.generatorAfter, stepByStep.generatorAfter);
      }
    }
  }
}

}  // namespace
}  // namespace glitchmill

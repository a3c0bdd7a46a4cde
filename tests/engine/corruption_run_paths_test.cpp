// The run takes faster paths for random addresses (draws made ahead of the visits) and for whole
// ranges (a block at a time). Each must give exactly what one plain iteration after another
// gives: the same bytes, rows, last old value and generator state.

#include <stdexcept>

#include "engine/corruption_run.h"
#include "run_fixture.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;

using CorruptionRunPathsTest = testing::RunFixture;

constexpr std::uint64_t kSeed = 20261216;

// What one iteration after another does, drawn from a generator of the same seed.
struct Model {
  explicit Model(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)), random(kSeed) {}

  void Visit(std::int64_t address, std::uint8_t value) {
    rows.push_back({bytes[address], value, static_cast<std::uint32_t>(address)});
    bytes[address] = value;
  }

  std::vector<std::uint8_t> bytes;
  std::vector<Combination> rows;
  RandomGenerator random;
};

TEST_F(CorruptionRunPathsTest, RandomAddressesDrawAddressThenValueAtEveryIteration) {
  settings.Count = 1000;  // not a whole number of batches
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);

  Model model(CountingBytes(256));
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t address = model.random.Below(256);
    model.Visit(address, static_cast<std::uint8_t>(model.random.Below(256)));
  }
  EXPECT_EQ(Target(), model.bytes);
  EXPECT_EQ(outward.rows, model.rows);
  EXPECT_EQ(state.LastOldValue, model.rows.back().Old);
  EXPECT_EQ(state.Random.Below(1u << 31), model.random.Below(1u << 31));
}

TEST_F(CorruptionRunPathsTest, RandomRangesWithARandomByteRangeDrawTheSameWay) {
  settings.Count = 130;
  settings.AddressMode = AddressMode::RandomInRange;
  settings.RangeStartText = "00000010";
  settings.RangeEndText = "0000001F";
  state.RandomByteRange = {true, 0x40, 0x4F};
  ASSERT_EQ(Corrupt(), RunOutcome::Completed);

  Model model(CountingBytes(256));
  for (int i = 0; i < 130; ++i) {
    const std::int64_t address = model.random.Between(0x10, 0x20);
    model.Visit(address, static_cast<std::uint8_t>(model.random.Between(0x40, 0x50)));
  }
  EXPECT_EQ(outward.rows, model.rows);
  EXPECT_EQ(state.Random.Below(1u << 31), model.random.Below(1u << 31));
}

TEST_F(CorruptionRunPathsTest, AFailureInsideABatchLeavesTheGeneratorAfterTheFailingIteration) {
  settings.Count = 1000;
  outward.failAddCombination = [](std::size_t rows) {
    if (rows == 100) throw std::runtime_error("list is full");
  };
  ASSERT_EQ(Corrupt(), RunOutcome::Failed);

  Model model(CountingBytes(256));
  for (int i = 0; i < 101; ++i) {
    const std::int64_t address = model.random.Below(256);
    model.bytes[address] = static_cast<std::uint8_t>(model.random.Below(256));
  }
  EXPECT_EQ(Target(), model.bytes);
  EXPECT_EQ(state.Random.Below(1u << 31), model.random.Below(1u << 31));
}

TEST_F(CorruptionRunPathsTest, AStopBetweenBatchesLeavesTheGeneratorAfterTheLastVisit) {
  // The second look-up, after 131,072 iterations, stops the run; the next batch was drawn.
  testing::WriteBytes(source, CountingBytes(5 * 65536));
  settings.Count = 200000;
  settings.AddCombos = false;
  outward.cancelFrom = 1;
  ASSERT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.Messages(),
            std::vector<std::string>{"Exception caught. \nEAbort: Operation aborted"});

  Model model(CountingBytes(5 * 65536));
  for (int i = 0; i < 131072; ++i) {
    const std::int64_t address = model.random.Below(5 * 65536);
    model.bytes[address] = static_cast<std::uint8_t>(model.random.Below(256));
  }
  EXPECT_TRUE(Target() == model.bytes);
  EXPECT_EQ(state.Random.Below(1u << 31), model.random.Below(1u << 31));
}

TEST_F(CorruptionRunPathsTest, WholeRangesGiveWhatOneVisitAtATimeGives) {
  struct Case {
    ValueMode value;
    const char* step;
    SearchCondition search;
    const char* low;  // or the one byte
    const char* high;
  };
  const Case cases[] = {
      {ValueMode::IncreaseBy, "01", SearchCondition::AllBytes, "", ""},
      {ValueMode::DecreaseBy, "10", SearchCondition::AllBytes, "", ""},
      {ValueMode::WriteZeroes, "", SearchCondition::ByteRange, "10", "7F"},
      {ValueMode::WriteSpecifiedValue, "", SearchCondition::SpecifiedByte, "33", ""},
      {ValueMode::IncreaseBy, "FF", SearchCondition::SpecifiedByte, "100", ""},
      {ValueMode::IncreaseBy, "05", SearchCondition::ByteRange, "FFFFFFF0", "00000003"},
      {ValueMode::IncreaseBy, "05", SearchCondition::ByteRange, "FFFFFFF0", "FFFFFFFF"},
      {ValueMode::WriteRandom, "", SearchCondition::AllBytes, "", ""},
  };
  // Three blocks and a bit, so the range crosses block boundaries.
  const std::vector<std::uint8_t> original = CountingBytes(3 * 65536 + 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.value)) + " " + c.low + "-" + c.high);
    std::vector<std::vector<std::uint8_t>> results;
    std::vector<std::uint8_t> lastOld;
    for (bool rows : {false, true}) {  // rows force one visit at a time
      testing::WriteBytes(source, original);
      settings = {};
      settings.AutoRandomize = false;
      state.Random.Seed(kSeed);
      settings.AddressMode = AddressMode::AllInRange;
      settings.RangeStartText = "00000005";
      settings.RangeEndText = "00030100";
      settings.ValueMode = c.value;
      settings.StepText = c.step;
      settings.SpecifiedValue = 0xEE;
      settings.SearchCondition = c.search;
      settings.SearchByteText = c.low;
      settings.SearchLowText = c.low;
      settings.SearchHighText = c.high;
      settings.AddCombos = rows;
      ASSERT_EQ(Corrupt(), RunOutcome::Completed);
      results.push_back(Target());
      lastOld.push_back(state.LastOldValue);
    }
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_EQ(lastOld[0], lastOld[1]);
    EXPECT_EQ(lastOld[0], original[0x30100]);
  }
}

}  // namespace
}  // namespace glitchmill

namespace glitchmill {
namespace {

// Runs that record nothing take a leaner loop of their own; every mode must still end as if
// visited one iteration after another, over several blocks and many batches.
TEST_F(CorruptionRunPathsTest, RandomRunsWithoutRecordsEndAsIfVisitedInOrder) {
  struct Case {
    AddressMode address;
    ValueMode value;
    const char* step;
    SearchCondition search;
    const char* low;  // or the one byte
    const char* high;
    bool sequence;
  };
  const Case cases[] = {
      {AddressMode::RandomAddresses, ValueMode::WriteRandom, "", SearchCondition::AllBytes, "", "",
       false},
      {AddressMode::RandomInRange, ValueMode::IncreaseBy, "03", SearchCondition::ByteRange, "00",
       "7F", false},
      {AddressMode::RandomAddresses, ValueMode::WriteSpecifiedValue, "", SearchCondition::AllBytes,
       "", "", true},
      {AddressMode::RandomInRange, ValueMode::DecreaseBy, "01", SearchCondition::SpecifiedByte,
       "20", "", false},
      {AddressMode::RandomInRange, ValueMode::WriteRandom, "", SearchCondition::AllBytes, "", "",
       false},
  };
  const std::int64_t size = 3 * 65536 + 1000;
  const std::int32_t count = 20001;  // the last batch not a whole one
  const std::vector<std::uint8_t> original = CountingBytes(size);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value));
    testing::WriteBytes(source, original);
    settings = {};
    settings.AutoRandomize = false;
    settings.AddCombos = false;
    settings.Count = count;
    settings.AddressMode = c.address;
    settings.RangeStartText = "00000100";
    settings.RangeEndText = "00030000";
    settings.ValueMode = c.value;
    settings.StepText = c.step;
    settings.SearchCondition = c.search;
    settings.SearchByteText = c.low;
    settings.SearchLowText = c.low;
    settings.SearchHighText = c.high;
    state.ByteSequence = {c.sequence, 0x10, 0x13, false};
    state.Random.Seed(kSeed);
    ASSERT_EQ(Corrupt(), RunOutcome::Completed);

    Model model(original);
    std::int32_t counter = 0;
    std::uint8_t lastOld = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int64_t address = c.address == AddressMode::RandomAddresses
                                       ? model.random.Below(static_cast<std::uint32_t>(size))
                                       : model.random.Between(0x100, 0x30001);
      const std::uint8_t old = model.bytes[address];
      lastOld = old;
      std::uint8_t value = 0;
      switch (c.value) {
        case ValueMode::WriteRandom:
          value = static_cast<std::uint8_t>(model.random.Below(256));
          break;
        case ValueMode::WriteSpecifiedValue:
          value = static_cast<std::uint8_t>(0x10 + counter++);
          if (value == 0x13) counter = 0;
          break;
        case ValueMode::IncreaseBy:
          value = static_cast<std::uint8_t>(old + 3);
          break;
        default:
          value = static_cast<std::uint8_t>(old - 1);
          break;
      }
      const bool matches = c.search == SearchCondition::AllBytes ||
                           (c.search == SearchCondition::ByteRange && old <= 0x7F) ||
                           (c.search == SearchCondition::SpecifiedByte && old == 0x20);
      if (matches) model.bytes[address] = value;
    }
    EXPECT_TRUE(Target() == model.bytes);
    EXPECT_EQ(state.LastOldValue, lastOld);
    EXPECT_EQ(state.Random.Below(1u << 31), model.random.Below(1u << 31));
  }
}

}  // namespace
}  // namespace glitchmill

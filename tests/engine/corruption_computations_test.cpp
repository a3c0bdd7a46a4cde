#include "engine/corruption_computations.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glitchmill {
namespace {

// "ok", or "{kind}: {message}" of the failure.
template <typename Action>
std::string Outcome(Action action) {
  try {
    action();
    return "ok";
  } catch (const Failure& failure) {
    return failure.Kind() + ": " + failure.Message();
  }
}

constexpr char kRange[] = "Exception: Range formatted incorrectly";

TEST(CheckAddressRangeTest, AcceptsOnlyRangesOfTwoOrMoreAddressesUpToTheLastOne) {
  struct Case {
    const char* start;
    const char* end;
    std::int64_t lastAddress;
    std::string expected;
  };
  const Case cases[] = {
      {"00000010", "00000011", 0xFF, "ok"},
      {"00000010", "00000010", 0xFF, kRange},
      {"00000011", "00000010", 0xFF, kRange},
      {"00000000", "000000FF", 0xFF, "ok"},
      {"00000000", "00000100", 0xFF, kRange},
      {"FFFFFFFF", "00000001", 0xFF, "ok"},  // -1 to 1: negative starts pass, the seek fails later
      {"00000001", "FFFFFFFF", 0xFF, kRange},
      {"zz", "00000001", 0xFF, "EConvertError: ''$zz'' is not a valid integer value"},
      {"zz", "yy", 0xFF, "EConvertError: ''$zz'' is not a valid integer value"},
      {"00000000", "", 0xFF, "EConvertError: ''$'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end);
    EXPECT_EQ(Outcome([&] { CheckAddressRange(c.start, c.end, c.lastAddress); }), c.expected);
  }
  const AddressRange range = CheckAddressRange("00000010", "00000011", 0xFF);
  EXPECT_EQ(range.Start, 0x10);
  EXPECT_EQ(range.End, 0x11);
}

TEST(ChooseAddressTest, SingleAddressHasNoLowerBoundButStopsAtTheLastAddress) {
  RandomGenerator random(1);
  CorruptionSettings settings;
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "000000FF";
  EXPECT_EQ(ChooseAddress(settings, 0xFF, 1, random), 0xFF);
  EXPECT_EQ(ChooseAddress(settings, 0xFF, 7, random), 0xFF);
  settings.SingleAddressText = "00000100";
  EXPECT_EQ(Outcome([&] { ChooseAddress(settings, 0xFF, 1, random); }), kRange);
  settings.SingleAddressText = "FFFFFFFF";
  EXPECT_EQ(ChooseAddress(settings, 0xFF, 1, random), -1);
  settings.SingleAddressText = "";
  EXPECT_EQ(Outcome([&] { ChooseAddress(settings, 0xFF, 1, random); }),
            "EConvertError: ''$'' is not a valid integer value");
}

TEST(ChooseAddressTest, RangeModesStayInsideTheRange) {
  RandomGenerator random(2);
  CorruptionSettings settings;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "00000001";
  settings.AddressMode = AddressMode::RandomInRange;
  std::map<std::int64_t, int> seen;
  for (int i = 1; i <= 10000; ++i) ++seen[ChooseAddress(settings, 0xFF, i, random)];
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 5000, 300);
  EXPECT_NEAR(seen[1], 5000, 300);

  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000010";
  settings.RangeEndText = "0000001F";
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(ChooseAddress(settings, 0xFF, i, random), 0xF + i);
  settings.RangeEndText = "00000010";
  EXPECT_EQ(Outcome([&] { ChooseAddress(settings, 0xFF, 1, random); }), kRange);
}

TEST(ChooseAddressTest, RandomAddressesCoverTheWholeFileAndGiveZeroForEmptyFiles) {
  RandomGenerator random(3);
  CorruptionSettings settings;
  settings.AddressMode = AddressMode::RandomAddresses;
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(ChooseAddress(settings, 0, i, random), 0);
  EXPECT_EQ(ChooseAddress(settings, -1, 1, random), 0);
  std::set<std::int64_t> seen;
  for (int i = 1; i <= 2000; ++i) seen.insert(ChooseAddress(settings, 9, i, random));
  EXPECT_EQ(seen, (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // A file of 2 GiB or more: every address of its first 2 GiB, none beyond.
  for (int i = 1; i <= 1000; ++i) {
    const auto address = ChooseAddress(settings, 0x7FFFFFFF, i, random);
    ASSERT_GE(address, 0);
    ASSERT_LE(address, 0x7FFFFFFF);
  }
}

TEST(ChooseAddressTest, ARangeEndingAtTheLastAddressOf2GiBReachesIt) {
  RandomGenerator random(4);
  CorruptionSettings settings;
  settings.AddressMode = AddressMode::RandomInRange;
  settings.RangeStartText = "7FFFFFFE";
  settings.RangeEndText = "7FFFFFFF";
  std::set<std::int64_t> seen;
  for (int i = 1; i <= 200; ++i) seen.insert(ChooseAddress(settings, 0x7FFFFFFF, i, random));
  EXPECT_EQ(seen, (std::set<std::int64_t>{0x7FFFFFFE, 0x7FFFFFFF}));
}

struct ValueCase {
  ValueMode mode;
  const char* step;
  std::uint8_t old;
  std::uint8_t expected;
};

TEST(ComputeNewValueTest, ByteArithmeticWrapsAround) {
  const ValueCase cases[] = {
      {ValueMode::WriteZeroes, "01", 0x55, 0x00},
      {ValueMode::WriteSpecifiedValue, "01", 0x55, 0xFF},
      {ValueMode::IncreaseBy, "01", 0xFF, 0x00},
      {ValueMode::IncreaseBy, "FF", 0x05, 0x04},
      {ValueMode::IncreaseBy, "00000101", 0x05, 0x06},
      {ValueMode::DecreaseBy, "01", 0x00, 0xFF},
      {ValueMode::DecreaseBy, "10", 0x08, 0xF8},
      {ValueMode::DecreaseBy, "FFFFFFFF", 0x08, 0x09},
  };
  RandomGenerator random(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + c.step);
    CorruptionSettings settings;
    settings.ValueMode = c.mode;
    settings.StepText = c.step;
    std::int32_t counter = 0;
    EXPECT_EQ(ComputeNewValue(settings, {}, {}, random, c.old, counter), c.expected);
  }
}

TEST(ComputeNewValueTest, AStepIsConvertedOnlyWhenItsModeNeedsIt) {
  RandomGenerator random(6);
  CorruptionSettings settings;
  settings.StepText = "x";
  std::int32_t counter = 0;
  settings.ValueMode = ValueMode::WriteZeroes;
  EXPECT_EQ(ComputeNewValue(settings, {}, {}, random, 1, counter), 0);
  for (ValueMode mode : {ValueMode::IncreaseBy, ValueMode::DecreaseBy}) {
    settings.ValueMode = mode;
    EXPECT_EQ(Outcome([&] { ComputeNewValue(settings, {}, {}, random, 1, counter); }),
              "EConvertError: ''$x'' is not a valid integer value");
  }
}

TEST(ComputeNewValueTest, RandomValuesCoverTheirRangeIncludingBothEnds) {
  RandomGenerator random(7);
  CorruptionSettings settings;
  settings.ValueMode = ValueMode::WriteRandom;
  std::int32_t counter = 0;
  std::set<int> full;
  for (int i = 0; i < 20000; ++i)
    full.insert(ComputeNewValue(settings, {}, {}, random, 0, counter));
  EXPECT_EQ(full.size(), 256u);
  const RandomByteRangeParameters range{true, 10, 20};
  std::set<int> limited;
  for (int i = 0; i < 2000; ++i) {
    limited.insert(ComputeNewValue(settings, range, {}, random, 0, counter));
  }
  EXPECT_EQ(*limited.begin(), 10);
  EXPECT_EQ(*limited.rbegin(), 20);
  EXPECT_EQ(limited.size(), 11u);
}

TEST(ComputeNewValueTest, SequencesRiseOrFallAndStartAgainAfterTheirEnd) {
  struct Case {
    ByteSequenceParameters sequence;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{true, 10, 13, false}, {10, 11, 12, 13, 10, 11, 12, 13, 10, 11}},
      {{true, 13, 10, true}, {13, 12, 11, 10, 13, 12, 11, 10, 13, 12}},
      {{true, 254, 1, false}, {254, 255, 0, 1, 254, 255, 0, 1, 254, 255}},
      {{false, 10, 13, false}, {0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42}},
  };
  RandomGenerator random(8);
  CorruptionSettings settings;
  settings.ValueMode = ValueMode::WriteSpecifiedValue;
  settings.SpecifiedValue = 0x42;
  for (const auto& c : cases) {
    std::int32_t counter = 0;
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) {
      values.push_back(ComputeNewValue(settings, {}, c.sequence, random, 0, counter));
    }
    EXPECT_EQ(values, c.expected);
  }
}

TEST(TestSearchConditionTest, MatchesByConditionAndRejectsBadRanges) {
  struct Case {
    SearchCondition condition;
    const char* first;   // the byte, or the low end
    const char* second;  // the high end
    std::uint8_t old;
    std::string expected;  // "match", "no match" or the failure
  };
  const Case cases[] = {
      {SearchCondition::AllBytes, "zz", "zz", 0x00, "match"},
      {SearchCondition::SpecifiedByte, "ff", "", 0xFF, "match"},
      {SearchCondition::SpecifiedByte, "FF", "", 0xFE, "no match"},
      {SearchCondition::SpecifiedByte, "FFFFFFFF", "", 0xFF, "no match"},
      {SearchCondition::SpecifiedByte, "", "", 0xFF,
       "EConvertError: ''$'' is not a valid integer value"},
      {SearchCondition::ByteRange, "00", "FF", 0x00, "match"},
      {SearchCondition::ByteRange, "00", "FF", 0xFF, "match"},
      {SearchCondition::ByteRange, "10", "20", 0x10, "match"},
      {SearchCondition::ByteRange, "10", "20", 0x20, "match"},
      {SearchCondition::ByteRange, "10", "20", 0x21, "no match"},
      {SearchCondition::ByteRange, "10", "20", 0x0F, "no match"},
      {SearchCondition::ByteRange, "FFFFFFFF", "01", 0x00, "match"},
      {SearchCondition::ByteRange, "10", "10", 0x10, kRange},
      {SearchCondition::ByteRange, "20", "10", 0x10, kRange},
      {SearchCondition::ByteRange, "00", "100", 0x10, kRange},
      {SearchCondition::ByteRange, "q", "r", 0x10,
       "EConvertError: ''$q'' is not a valid integer value"},
      {SearchCondition::ByteRange, "00", "r", 0x10,
       "EConvertError: ''$r'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    CorruptionSettings settings;
    settings.SearchCondition = c.condition;
    settings.SearchByteText = c.first;
    settings.SearchLowText = c.first;
    settings.SearchHighText = c.second;
    std::string outcome;
    try {
      outcome = TestSearchCondition(settings, c.old) ? "match" : "no match";
    } catch (const Failure& failure) {
      outcome = failure.Kind() + ": " + failure.Message();
    }
    EXPECT_EQ(outcome, c.expected);
  }
}

}  // namespace
}  // namespace glitchmill

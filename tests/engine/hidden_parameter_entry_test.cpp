#include "engine/hidden_parameter_entry.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

TEST(CheckHexEntryTest, PadsToTheWidthAndRejectsTheRest) {
  struct Case {
    const char* text;
    int width;
    std::optional<std::string> padded;
    std::int64_t value;
  };
  const Case cases[] = {
      {"1", 2, "01", 1},
      {"", 2, "00", 0},
      {"ff", 2, "ff", 255},
      {"100", 2, {}, 0},
      {"xy", 2, {}, 0},
      {" 1", 2, {}, 0},
      {"abc", 8, "00000abc", 0xABC},
      {"1000", 8, "00001000", 0x1000},
      {"123456789", 8, {}, 0},
      {"FFFFFFFF", 8, "FFFFFFFF", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto entry = CheckHexEntry(c.text, c.width);
    ASSERT_EQ(entry.has_value(), c.padded.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->Text, *c.padded);
    EXPECT_EQ(entry->Value, c.value);
  }
}

TEST(CheckHiddenRangesTest, RangesAndSequencesFollowTheirOwnRules) {
  const auto range = CheckRandomByteRange("1", "9");
  ASSERT_TRUE(range);
  EXPECT_TRUE(range->Enabled);
  EXPECT_EQ(range->Low, 1);
  EXPECT_EQ(range->High, 9);
  EXPECT_FALSE(CheckRandomByteRange("9", "1"));
  EXPECT_FALSE(CheckRandomByteRange("20", "20"));
  EXPECT_FALSE(CheckRandomByteRange("100", "FF"));

  const auto falling = CheckByteSequence("30", "10");
  ASSERT_TRUE(falling);
  EXPECT_EQ(falling->Start, 0x30);
  EXPECT_EQ(falling->End, 0x10);
  EXPECT_TRUE(falling->Falling);
  EXPECT_FALSE(CheckByteSequence("10", "30")->Falling);
  EXPECT_FALSE(CheckByteSequence("20", "20"));
  EXPECT_FALSE(CheckByteSequence("xy", "20"));
}

}  // namespace
}  // namespace glitchmill

#include "hex/hex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace glitchmill {
namespace {

struct ParseCase {
  const char* text;
  std::int32_t value;
};

TEST(ParseHexTest, ConvertsValidTexts) {
  const ParseCase cases[] = {
      {"0", 0},
      {"FF", 255},
      {"ff", 255},
      {"fF", 255},
      {"7FFFFFFF", 2147483647},
      {"FFFFFFFF", -1},
      {"80000000", INT32_MIN},
      {"000000000F", 15},
      {"00000000000000000", 0},
      {"00001000", 4096},
      {"aBcDeF", 0xABCDEF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHex(c.text), c.value);
  }
}

TEST(ParseHexTest, RejectsWithTheConvertedTextInTheMessage) {
  const std::string texts[] = {"",          " 1", "1 ", "0x10", "G",
                               "100000000", "-1", "$1", "1.0",  std::string("1\0", 2)};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    try {
      ParseHex(text);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), "EConvertError");
      EXPECT_EQ(failure.Message(), "''$" + text + "'' is not a valid integer value");
    }
  }
}

TEST(ParseHexTest, EmptyTextNamesTheDollarAlone) {
  try {
    ParseHex("");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(ErrorReport(failure),
              "Exception caught. \nEConvertError: ''$'' is not a valid integer value");
  }
}

TEST(ParseHex64Test, WidensToSixteenDigits) {
  EXPECT_EQ(ParseHex64("FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(ParseHex64("8000000000000000"), INT64_MIN);
  EXPECT_EQ(ParseHex64("7FFFFFFFFFFFFFFF"), INT64_MAX);
  EXPECT_EQ(ParseHex64("FFFFFFFF"), 4294967295);
  EXPECT_EQ(ParseHex64("0000FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(ParseHex64("10000000000000000"), Failure);
  EXPECT_THROW(ParseHex64(""), Failure);
}

TEST(FormatHexTest, PadsButNeverCuts) {
  EXPECT_EQ(FormatHex(255, 2), "FF");
  EXPECT_EQ(FormatHex(256, 2), "100");
  EXPECT_EQ(FormatHex(10, 2), "0A");
  EXPECT_EQ(FormatHex(4096, 8), "00001000");
  EXPECT_EQ(FormatHex(0, 8), "00000000");
  EXPECT_EQ(FormatHex(std::int32_t{-1}, 8), "FFFFFFFF");
  EXPECT_EQ(FormatHex(std::int32_t{-1}, 2), "FFFFFFFF");
  EXPECT_EQ(FormatHex(std::int64_t{-1}, 8), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(FormatHex(std::int64_t{0x123456789}, 8), "123456789");
}

}  // namespace
}  // namespace glitchmill

#include "hex/hex_field_rules.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

using Steps = std::vector<std::string>;

TEST(HexFieldExitStepsTest, ClearsBadTextThenPadsOneZeroAtATime) {
  EXPECT_EQ(HexFieldExitSteps("F", 2), (Steps{"0F"}));
  EXPECT_EQ(HexFieldExitSteps("c", 2), (Steps{"0c"}));
  EXPECT_EQ(HexFieldExitSteps("", 2), (Steps{"0", "00"}));
  EXPECT_EQ(HexFieldExitSteps("1", 8),
            (Steps{"01", "001", "0001", "00001", "000001", "0000001", "00000001"}));
  EXPECT_EQ(HexFieldExitSteps(" 1", 2), (Steps{"", "0", "00"}));
  EXPECT_EQ(HexFieldExitSteps("FF", 2), Steps{});
  EXPECT_EQ(HexFieldExitSteps("123", 2), Steps{});
  EXPECT_EQ(HexFieldExitSteps("12g", 2), (Steps{"", "0", "00"}));
}

TEST(ByteOfHexTextTest, KeepsTheValueWithinAByteAndReadsBadTextAsZero) {
  const std::pair<const char*, int> cases[] = {
      {"FF", 255},     {"7f", 127}, {"00", 0}, {"100", 255}, {"FFFFFFFF", 0},
      {"80000000", 0}, {"", 0},     {"G1", 0}, {"1 ", 0},    {"$10", 0},
  };
  for (const auto& [text, byte] : cases) EXPECT_EQ(ByteOfHexText(text), byte) << text;
}

TEST(ConverterTextsTest, HexToDecimal) {
  EXPECT_EQ(HexToDecimalText("FF"), "255");
  EXPECT_EQ(HexToDecimalText("ff"), "255");
  EXPECT_EQ(HexToDecimalText("00000000"), "0");
  EXPECT_EQ(HexToDecimalText("FFFFFFFFFFFFFFFF"), "-1");
  EXPECT_EQ(HexToDecimalText("8000000000000000"), "-9223372036854775808");
  for (const char* bad : {"10000000000000000", "0x10", " 1", ""}) {
    EXPECT_EQ(HexToDecimalText(bad), std::nullopt) << bad;
  }
}

TEST(ConverterTextsTest, DecimalToHex) {
  EXPECT_EQ(DecimalToHexText("255"), "000000FF");
  EXPECT_EQ(DecimalToHexText("0"), "00000000");
  EXPECT_EQ(DecimalToHexText("4294967296"), "100000000");
  EXPECT_EQ(DecimalToHexText("9223372036854775807"), "7FFFFFFFFFFFFFFF");
  EXPECT_EQ(DecimalToHexText("000255"), "000000FF");
  for (const char* bad : {"9223372036854775808", "-1", "1.5", "", "+1", " 1"}) {
    EXPECT_EQ(DecimalToHexText(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace glitchmill

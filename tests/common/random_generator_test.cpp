#include "common/random_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace glitchmill {
namespace {

TEST(RandomGeneratorTest, TheSameSeedGivesTheSameSequence) {
  RandomGenerator first(1234);
  RandomGenerator second(1234);
  RandomGenerator other(1235);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const auto value = first.Below(1000000);
    EXPECT_EQ(value, second.Below(1000000));
    differences += value != other.Below(1000000);
  }
  EXPECT_GT(differences, 90);
}

TEST(RandomGeneratorTest, ReseedsFromTheClockNeverRepeat) {
  RandomGenerator first;
  RandomGenerator second;
  first.ReseedFromClock();
  second.ReseedFromClock();
  int differences = 0;
  for (int i = 0; i < 10; ++i) differences += first.Below(UINT32_MAX) != second.Below(UINT32_MAX);
  EXPECT_GT(differences, 5);
}

TEST(RandomGeneratorTest, BoundedDrawsStayInBoundsAndCoverThem) {
  RandomGenerator random(7);
  EXPECT_EQ(random.Below(0), 0u);
  EXPECT_EQ(random.Below(1), 0u);
  EXPECT_EQ(random.Between(5, 5), 5);
  std::array<int, 7> seen{};
  for (int i = 0; i < 70000; ++i) {
    const auto value = random.Below(7);
    ASSERT_LT(value, 7u);
    ++seen[value];
  }
  for (int count : seen) EXPECT_NEAR(count, 10000, 600);
  for (int i = 0; i < 1000; ++i) {
    const auto up = random.Between(10, 21);
    ASSERT_GE(up, 10);
    ASSERT_LE(up, 20);
    // The smaller bound counts, whichever side it is on.
    const auto down = random.Between(21, 10);
    ASSERT_GE(down, 10);
    ASSERT_LE(down, 20);
    const auto negative = random.Between(-3, 2);
    ASSERT_GE(negative, -3);
    ASSERT_LE(negative, 1);
  }
}

TEST(RandomGeneratorTest, SpansBeyond32BitsStayInBounds) {
  RandomGenerator random(9);
  const std::int64_t low = INT32_MIN;
  const std::int64_t high = std::int64_t{INT32_MAX} + 2;  // a span of 2^32 + 1
  bool sawAboveInt32 = false;
  for (int i = 0; i < 2000; ++i) {
    const auto value = random.Between(low, high);
    ASSERT_GE(value, low);
    ASSERT_LT(value, high);
    sawAboveInt32 |= value > 0;
  }
  EXPECT_TRUE(sawAboveInt32);
  // Draws from [0, 2^31) as an unsigned bound reach the upper half.
  bool sawUpperHalf = false;
  for (int i = 0; i < 100; ++i) sawUpperHalf |= random.Below(0x80000000u) >= 0x40000000u;
  EXPECT_TRUE(sawUpperHalf);
}

}  // namespace
}  // namespace glitchmill

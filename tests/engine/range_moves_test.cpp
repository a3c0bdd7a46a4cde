#include "engine/range_moves.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

TEST(RangeMovesTest, MovesClampEachEndOnItsOwn) {
  struct Case {
    RangeMove move;
    std::int64_t last, step, start, end;
    std::int64_t newStart, newEnd;
  };
  const Case cases[] = {
      {RangeMove::Up, 0x3FF, 0x100, 0x000, 0x100, 0x100, 0x200},
      {RangeMove::Up, 0x3FF, 0x100, 0x100, 0x200, 0x200, 0x300},
      {RangeMove::Up, 0x3FF, 0x100, 0x200, 0x300, 0x2FF, 0x3FF},
      {RangeMove::Down, 0x3FF, 0x100, 0x100, 0x200, 0x000, 0x100},
      {RangeMove::Down, 0x3FF, 0x100, 0x000, 0x100, 0x000, 0x100},
      {RangeMove::Down, 0x3FF, -0x10, 0x000, 0x100, 0x010, 0x110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
    EXPECT_EQ(MovedRangeStart(c.move, c.start, c.step, c.last), c.newStart);
    EXPECT_EQ(MovedRangeEnd(c.move, c.end, c.step, c.last), c.newEnd);
  }
}

TEST(RangeMovesTest, TheStepIsLoweredToTheLastAddressAndSmallFilesAreLeftAlone) {
  EXPECT_EQ(StepWithin(0x100, 0x63), 0x63);
  EXPECT_EQ(StepWithin(0x10, 0x63), 0x10);
  EXPECT_FALSE(RangeMoveApplies(0));
  EXPECT_FALSE(RangeMoveApplies(-1));
  EXPECT_TRUE(RangeMoveApplies(1));
}

}  // namespace
}  // namespace glitchmill

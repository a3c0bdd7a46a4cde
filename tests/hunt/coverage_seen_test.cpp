#include "hunt/coverage_seen.h"

#include <gtest/gtest.h>

#include <map>

namespace glitchmill {
namespace {

TEST(CoverageSeenTest, HitCountsFallIntoAflsClasses) {
  const std::pair<int, int> cases[] = {{0, 0},    {1, 1},    {2, 2},    {3, 4},   {4, 8},
                                       {7, 8},    {8, 16},   {15, 16},  {16, 32}, {31, 32},
                                       {32, 64},  {127, 64}, {128, 128}, {255, 128}};
  for (const auto& [count, bit] : cases) {
    EXPECT_EQ(CoverageSeen::ClassOf(static_cast<std::uint8_t>(count)), bit) << count;
  }
}

// A map of 20 edges (not a whole number of words), runs given as {edge: hits}.
TEST(CoverageSeenTest, ARunIsNewForAnEdgeNeverReachedOrACountInAClassNeverSeen) {
  struct Step {
    std::map<int, int> hits;
    std::size_t newEdges;
    std::size_t newCounts;
  };
  const Step steps[] = {
      {{{0, 1}, {9, 1}, {19, 3}}, 3, 0},  // first edges, the last one in the tail
      {{{0, 1}, {9, 1}, {19, 3}}, 0, 0},  // the same run again
      {{{0, 2}, {9, 1}}, 0, 1},           // edge 0 twice: a class of its own
      {{{0, 5}}, 0, 1},                   // 4-7
      {{{0, 6}, {9, 1}}, 0, 0},           // 4-7 again
      {{{10, 200}, {19, 4}}, 1, 1},
      {{}, 0, 0},
  };
  CoverageSeen seen(20);
  CoverageSeen copy(20);
  for (const Step& step : steps) {
    std::vector<std::uint8_t> map(20, 0);
    for (const auto& [edge, hits] : step.hits) map[edge] = static_cast<std::uint8_t>(hits);
    const CoverageSeen::Novelty compared = seen.Compare(map);
    const CoverageSeen::Novelty taken = seen.Take(map);
    EXPECT_EQ(taken.NewEdges, step.newEdges);
    EXPECT_EQ(taken.NewCounts, step.newCounts);
    EXPECT_EQ(taken.Any(), step.newEdges + step.newCounts != 0);
    EXPECT_EQ(compared.NewEdges, taken.NewEdges) << "Compare takes nothing in";
    EXPECT_EQ(compared.NewCounts, taken.NewCounts);
    EXPECT_FALSE(seen.Take(map).Any()) << "taken once, seen";
  }
  EXPECT_EQ(seen.EdgesSeen(), 4u);

  // Kept and given back, it knows what it knew; a map of another size is not taken back.
  EXPECT_FALSE(copy.Restore(std::vector<std::uint8_t>(21, 1)));
  EXPECT_EQ(copy.EdgesSeen(), 0u);
  ASSERT_TRUE(copy.Restore(seen.Classes()));
  std::vector<std::uint8_t> map(20, 0);
  map[0] = 40;
  map[9] = 1;
  EXPECT_EQ(copy.Take(map).NewCounts, 1u);
  EXPECT_EQ(copy.Take(map).NewCounts, 0u);
}

}  // namespace
}  // namespace glitchmill

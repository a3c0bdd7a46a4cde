#include "hunt/corpus_schedule.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

CorpusSchedule::Entry EntryOf(std::uint64_t microseconds, std::uint64_t rows,
                              std::vector<std::uint32_t> edges) {
  return {microseconds, rows, std::move(edges)};
}

// Each edge's best is its cheapest entry; favoured are the entries best for some edge, and they
// change as cheaper entries come.
TEST(CorpusScheduleTest, TheCheapestEntryForAnEdgeIsFavouredUntilACheaperOneComes) {
  CorpusSchedule schedule;
  schedule.Add(EntryOf(100, 0, {1, 2, 3}));     // the source: cost 100
  schedule.Add(EntryOf(100, 2, {1, 2, 3, 4}));  // cost 300, the only one reaching 4
  schedule.Add(EntryOf(400, 5, {4, 3, 3, 2, 1}));  // cost 2,400: best for nothing
  EXPECT_TRUE(schedule.Favoured(0));
  EXPECT_TRUE(schedule.Favoured(1));
  EXPECT_FALSE(schedule.Favoured(2));
  schedule.Add(EntryOf(50, 0, {1, 2, 3}));  // cheaper than the source for all it reaches
  EXPECT_FALSE(schedule.Favoured(0));
  EXPECT_TRUE(schedule.Favoured(3));
  EXPECT_TRUE(schedule.Favoured(1));
  // Rarer edges and a lower cost weigh more; favour multiplies.
  EXPECT_GT(schedule.Weight(3), schedule.Weight(1));
  EXPECT_GT(schedule.Weight(1), schedule.Weight(0));
  EXPECT_GT(schedule.Weight(0), schedule.Weight(2));
  // Entry 3: three edges each reached by four entries, the cheapest cost, favoured.
  EXPECT_DOUBLE_EQ(schedule.Weight(3), 3 * 0.25 * CorpusSchedule::kFavouredWeight);
  // Entry 1: edge 4 reached by two entries, at six times the cheapest cost.
  EXPECT_DOUBLE_EQ(schedule.Weight(1), (3 * 0.25 + 0.5) / 6 * CorpusSchedule::kFavouredWeight);
}

TEST(CorpusScheduleTest, EntriesAreDrawnInProportionToTheirWeightsTheSameForTheSameSeed) {
  CorpusSchedule schedule;
  RandomGenerator random(7);
  EXPECT_EQ(schedule.Next(random), 0u) << "no entry yet";
  schedule.Add(EntryOf(100, 0, {1, 2, 3}));
  EXPECT_EQ(schedule.Next(random), 0u) << "only the source, and nothing drawn for it";
  schedule.Add(EntryOf(100, 2, {1, 2, 3, 4}));
  schedule.Add(EntryOf(400, 5, {1, 2, 3, 4}));
  schedule.Add(EntryOf(10, 0, {}));  // its run reached nothing at all: still drawn, rarely
  constexpr int kDraws = 40000;
  std::vector<int> drawn(schedule.Size(), 0);
  std::vector<std::size_t> first;
  for (int i = 0; i < kDraws; ++i) {
    const std::size_t entry = schedule.Next(random);
    ASSERT_LT(entry, schedule.Size());
    ++drawn[entry];
    if (first.size() < 100) first.push_back(entry);
  }
  double total = 0;
  for (std::size_t entry = 0; entry < schedule.Size(); ++entry) total += schedule.Weight(entry);
  for (std::size_t entry = 0; entry < schedule.Size(); ++entry) {
    SCOPED_TRACE(entry);
    EXPECT_NEAR(drawn[entry] / double(kDraws), schedule.Weight(entry) / total, 0.01);
  }
  EXPECT_GT(drawn[3], 0);
  RandomGenerator again(7);
  for (const std::size_t entry : first) ASSERT_EQ(schedule.Next(again), entry);
}

}  // namespace
}  // namespace glitchmill

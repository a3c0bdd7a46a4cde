#include "narrowing/search_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>

namespace glitchmill {
namespace {

using Oracle = std::function<Verdict(const RowSubset&)>;

// A monotone test: any one of `matter` (or all of them together) shows.
Oracle Chosen(RowSubset matter, bool together) {
  return [matter, together](const RowSubset& rows) {
    const auto present = [&](std::size_t row) {
      return std::binary_search(rows.begin(), rows.end(), row);
    };
    const bool shows = together ? std::all_of(matter.begin(), matter.end(), present)
                                : std::any_of(matter.begin(), matter.end(), present);
    return shows ? Verdict::Shows : Verdict::DoesNotShow;
  };
}

struct Driven {
  RowSubset found;
  std::int64_t questions = 0;
  std::int64_t rounds = 0;
  std::vector<RowSubset> asked;
};

// Answers every question the plan names, a round at a time, until it has its answer.
Driven Drive(SearchPlan& plan, const Oracle& oracle, std::size_t perRound) {
  Driven driven;
  for (std::vector<RowSubset> round; !(round = plan.NextQuestions(perRound)).empty();) {
    ++driven.rounds;
    for (const RowSubset& rows : round) {
      // An answer may make later questions of the round needless: they are not asked.
      const std::vector<RowSubset> still = plan.NextQuestions(SIZE_MAX);
      if (std::find(still.begin(), still.end(), rows) == still.end()) continue;
      ++driven.questions;
      driven.asked.push_back(rows);
      plan.Answer(rows, oracle(rows));
    }
  }
  driven.found = plan.Found();
  return driven;
}

std::int64_t Halvings(std::size_t rows) {
  return static_cast<std::int64_t>(std::bit_width(rows - 1));
}

TEST(SearchPlanTest, FindsTheRowsWithinItsWrittenBounds) {
  struct Case {
    SearchQuestion question;
    std::size_t rows;
    RowSubset matter;
    bool together;
    RowSubset expected;
  };
  const Case cases[] = {
      {SearchQuestion::SmallestSet, 1000, {17, 400, 401, 998}, true, {17, 400, 401, 998}},
      {SearchQuestion::SmallestSet, 1000, {17, 400, 998}, false, {17}},
      {SearchQuestion::SmallestSet, 2, {0, 1}, true, {0, 1}},
      {SearchQuestion::EachRow, 1000, {3, 500, 777}, false, {3, 500, 777}},
      {SearchQuestion::EachRow, 1000, {10, 20}, true, {}},
      {SearchQuestion::EachRow, 1, {0}, false, {0}},
  };
  for (const Case& c : cases) {
    for (const int jobs : {1, 2, 8}) {
      SCOPED_TRACE(::testing::Message()
                   << c.rows << " rows, " << c.matter.size() << " matter, jobs " << jobs);
      const auto plan = MakeSearchPlan(c.question, {c.rows, jobs, 7});
      const Driven driven =
          Drive(*plan, Chosen(c.matter, c.together), static_cast<std::size_t>(jobs));
      EXPECT_EQ(driven.found, c.expected);
      const auto k = static_cast<std::int64_t>(std::max<std::size_t>(1, c.expected.size()));
      // One job: k·⌈log2 n⌉ + 2k for the smallest set; more parts never pass twice that.
      const std::int64_t bound = c.question == SearchQuestion::EachRow
                                     ? 2 * k * Halvings(c.rows) + 32
                                 : jobs == 1 ? k * Halvings(c.rows) + 2 * k
                                             : 2 * k * Halvings(c.rows) + 2 * k;
      EXPECT_LE(driven.questions, bound);
    }
  }
}

TEST(SearchPlanTest, MoreJobsAskMorePartsARoundAndNeedFewerRounds) {
  const auto one = MakeSearchPlan(SearchQuestion::SmallestSet, {9, 1, 0});
  const auto two = MakeSearchPlan(SearchQuestion::SmallestSet, {9, 2, 0});
  const auto three = MakeSearchPlan(SearchQuestion::SmallestSet, {9, 3, 0});
  EXPECT_EQ(one->NextQuestions(8).size(), 1u);
  // Prefixes of 3 and 6 rows: the open range in three parts.
  EXPECT_EQ(two->NextQuestions(8), (std::vector<RowSubset>{{0, 1, 2}, {0, 1, 2, 3, 4, 5}}));
  EXPECT_EQ(three->NextQuestions(8).size(), 3u);

  const Oracle oracle = Chosen({6000}, false);
  const auto serial = MakeSearchPlan(SearchQuestion::SmallestSet, {10000, 1, 0});
  const auto parallel = MakeSearchPlan(SearchQuestion::SmallestSet, {10000, 2, 0});
  // A binary search takes ⌈log2 10000⌉ = 14 rounds; thirds take ⌈log3 10000⌉ = 9, one more
  // where the parts come out a row uneven, then one round asks the found row alone.
  EXPECT_GE(Drive(*serial, oracle, 1).rounds, 14);
  EXPECT_LE(Drive(*parallel, oracle, 2).rounds, 11);
}

TEST(SearchPlanTest, ACopyAnswersWithoutTouchingTheOriginal) {
  for (const SearchQuestion question : {SearchQuestion::SmallestSet, SearchQuestion::EachRow}) {
    const auto plan = MakeSearchPlan(question, {64, 1, 0});
    const std::vector<RowSubset> before = plan->NextQuestions(4);
    const auto copy = plan->Clone();
    copy->Answer(before.front(), Verdict::Shows);
    EXPECT_NE(copy->NextQuestions(4), before);
    EXPECT_EQ(plan->NextQuestions(4), before);
  }
}

TEST(SearchPlanTest, TheRowsTriedAloneToCheckTheGroupsComeFromTheSeed) {
  // One row among 10,000: thousands are ruled out in groups, 32 of them are tried alone.
  const auto checked = [](std::uint64_t seed) {
    const auto plan = MakeSearchPlan(SearchQuestion::EachRow, {10000, 1, seed});
    const Driven driven = Drive(*plan, Chosen({6000}, false), 1);
    RowSubset alone;
    for (const RowSubset& rows : driven.asked) {
      if (rows.size() == 1 && rows.front() != 6000 && rows.front() != 6001)
        alone.push_back(rows.front());
    }
    std::sort(alone.begin(), alone.end());
    return alone;
  };
  const RowSubset first = checked(1);
  EXPECT_GE(first.size(), 32u);
  EXPECT_EQ(checked(1), first);
  EXPECT_NE(checked(2), first);
}

}  // namespace
}  // namespace glitchmill

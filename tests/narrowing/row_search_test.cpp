#include "narrowing/row_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "common/failure.h"

namespace glitchmill {
namespace {

const TrialOutcome kCrash{TrialOutcome::Kind::Crashed, 11};
const TrialOutcome kClean{TrialOutcome::Kind::Exited, 0};

// A test on which the chosen rows crash the program: any one of them, or only all together.
struct ChosenRowsTest {
  RowSubset matter;
  bool together = false;

  bool Shows(const RowSubset& rows) const {
    const auto present = [&](std::size_t row) {
      return std::binary_search(rows.begin(), rows.end(), row);
    };
    return together ? std::all_of(matter.begin(), matter.end(), present)
                    : std::any_of(matter.begin(), matter.end(), present);
  }
  TrialFunction Trial() const {
    return
        [this](const RowSubset& rows, const CancelFlag&) { return Shows(rows) ? kCrash : kClean; };
  }
};

RowSearchResult Search(std::size_t rows, const TrialFunction& trial, SearchQuestion question,
                       int jobs, OutcomeRule rule = OutcomeRule::Same()) {
  RowSearchOptions options;
  options.Question = question;
  options.Jobs = jobs;
  return SearchRows(rows, rule, options, trial, {}, nullptr);
}

TEST(RowSearchTest, FindsTheRowsThatMatterWithinTheBound) {
  struct Case {
    std::size_t rows;
    RowSubset matter;
    bool together;
    SearchQuestion question;
  };
  const Case cases[] = {
      {1, {0}, false, SearchQuestion::SmallestSet},
      {2, {1}, false, SearchQuestion::SmallestSet},
      {1000, {0}, false, SearchQuestion::SmallestSet},
      {1000, {999}, false, SearchQuestion::SmallestSet},
      {1000, {17, 400, 401, 998}, true, SearchQuestion::SmallestSet},
      // Any one of several crashes: the smallest set is the first of them.
      {1000, {17, 400, 998}, false, SearchQuestion::SmallestSet},
      {1000, {3, 500, 777}, false, SearchQuestion::EachRow},
      {7, {0, 1, 2, 3, 4, 5, 6}, false, SearchQuestion::EachRow},
      {1000, {5}, false, SearchQuestion::EachRow},
      // Only together: no row does it alone.
      {1000, {10, 20}, true, SearchQuestion::EachRow},
  };
  for (const Case& c : cases) {
    for (const int jobs : {1, 3}) {
      SCOPED_TRACE(::testing::Message()
                   << c.rows << " rows, " << c.matter.size() << " matter, jobs " << jobs);
      const ChosenRowsTest test{c.matter, c.together};
      const RowSearchResult result = Search(c.rows, test.Trial(), c.question, jobs);
      ASSERT_EQ(result.Ending, RowSearchEnding::Finished) << result.Message;
      EXPECT_TRUE(result.Inconsistency.empty()) << result.Inconsistency;
      EXPECT_FALSE(result.GroupsHidRows);
      RowSubset expected = c.matter;
      if (c.question == SearchQuestion::SmallestSet && !c.together) expected = {c.matter.front()};
      if (c.question == SearchQuestion::EachRow && c.together) expected = {};
      EXPECT_EQ(result.Found, expected);
      EXPECT_LE(result.RunsUsed,
                SearchRunBound(c.question, c.rows, std::max<std::size_t>(1, expected.size())));
      EXPECT_GE(result.RunsMade, result.RunsUsed);
      if (jobs == 1) {
        EXPECT_EQ(result.RunsMade, result.RunsUsed);
      }
      const auto found =
          std::count(result.Standings.begin(), result.Standings.end(), RowStanding::Found);
      EXPECT_EQ(static_cast<std::size_t>(found), expected.size());
    }
  }
}

// A test that is not monotone: the program crashes when an odd number of the chosen rows are
// written, so two of them together hide each other.
TrialFunction OddCountCrashes(RowSubset chosen) {
  return [chosen](const RowSubset& rows, const CancelFlag&) {
    std::size_t present = 0;
    for (const std::size_t row : chosen)
      present += std::binary_search(rows.begin(), rows.end(), row);
    return present % 2 == 1 ? kCrash : kClean;
  };
}

TEST(RowSearchTest, EachRowTriesAloneTheRowsThatGroupsHid) {
  RowSubset manyHidden;  // 100 rows that hide each other in pairs, and one more
  for (std::size_t row = 0; row < 100; ++row) manyHidden.push_back(row);
  manyHidden.push_back(150);
  struct Case {
    std::size_t rows;
    RowSubset chosen;
  };
  const Case cases[] = {
      // Rows 1 and 2 share every group they are in: only the check of the groups finds them.
      {16, {1, 2, 9}},
      // More rows ruled out in groups than the check tries: the ones it draws give the outcome,
      // so every such row is tried alone.
      {200, manyHidden},
  };
  for (const Case& c : cases) {
    for (const int jobs : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << c.rows << " rows, jobs " << jobs);
      const RowSearchResult result =
          Search(c.rows, OddCountCrashes(c.chosen), SearchQuestion::EachRow, jobs);
      ASSERT_EQ(result.Ending, RowSearchEnding::Finished) << result.Message;
      EXPECT_EQ(result.Found, c.chosen);
      EXPECT_TRUE(result.GroupsHidRows);
    }
  }
}

TEST(RowSearchTest, EachRowAsksRowsAloneWhenMostGiveTheOutcome) {
  // 199 of 200 rows crash the program alone: halving down to each would take about 400 runs.
  RowSubset matter;
  for (std::size_t row = 0; row < 200; ++row) {
    if (row != 57) matter.push_back(row);
  }
  const ChosenRowsTest test{matter, false};
  const RowSearchResult result = Search(200, test.Trial(), SearchQuestion::EachRow, 1);
  ASSERT_EQ(result.Ending, RowSearchEnding::Finished) << result.Message;
  EXPECT_EQ(result.Found, matter);
  EXPECT_LE(result.RunsUsed, 240);
  EXPECT_FALSE(result.GroupsHidRows);
}

TEST(RowSearchTest, RefusesATestThatCannotTellTheRowsApart) {
  const TrialFunction alwaysClean = [](const RowSubset&, const CancelFlag&) { return kClean; };
  const TrialFunction alwaysCrash = [](const RowSubset&, const CancelFlag&) { return kCrash; };

  RowSearchResult result =
      Search(10, alwaysClean, SearchQuestion::SmallestSet, 2, *OutcomeRule::Parse("crash"));
  EXPECT_EQ(result.Ending, RowSearchEnding::AllRowsDoNotShow);
  EXPECT_EQ(result.Message, "With all 10 rows the test program exited with code 0, not a crash.");

  result = Search(10, alwaysCrash, SearchQuestion::SmallestSet, 2);
  EXPECT_EQ(result.Ending, RowSearchEnding::NoRowsAlsoShow);
  EXPECT_EQ(result.Message, "Without any row the test program also " + DescribeOutcome(kCrash) +
                                ": the test cannot tell which rows matter.");
  EXPECT_EQ(result.RunsUsed, 2);
}

TEST(RowSearchTest, SaysWhenTheTestLooksInconsistent) {
  // Row 10 crashes the program on every other run only.
  int runsWithRow10 = 0;
  const TrialFunction flaky = [&](const RowSubset& rows, const CancelFlag&) {
    if (!std::binary_search(rows.begin(), rows.end(), std::size_t{10})) return kClean;
    return runsWithRow10++ % 2 == 0 ? kCrash : kClean;
  };
  const RowSearchResult result = Search(64, flaky, SearchQuestion::SmallestSet, 1);
  EXPECT_FALSE(result.Inconsistency.empty());
  EXPECT_TRUE(result.Inconsistency.starts_with("The test looked inconsistent: "))
      << result.Inconsistency;
}

TEST(RowSearchTest, TheFinalCheckRunAgainCatchesALieThatKeptARow) {
  // Row 5 crashes the program alone, but the first run of row 5 by itself says it does not: the
  // search then keeps row 0 too, and every later question agrees with that set.
  bool lied = false;
  const TrialFunction liesOnce = [&](const RowSubset& rows, const CancelFlag&) {
    if (rows == RowSubset{5} && !lied) {
      lied = true;
      return kClean;
    }
    return std::binary_search(rows.begin(), rows.end(), std::size_t{5}) ? kCrash : kClean;
  };
  const RowSearchResult result = Search(16, liesOnce, SearchQuestion::SmallestSet, 1);
  EXPECT_EQ(result.Found, (RowSubset{0, 5}));
  EXPECT_TRUE(result.Inconsistency.starts_with("The test looked inconsistent: "))
      << result.Inconsistency;
}

TEST(RowSearchTest, EndsEarlyWithTheBestSetSoFar) {
  const ChosenRowsTest test{{100, 900}, true};
  // Out of runs.
  RowSearchOptions options;
  options.MaxRuns = 6;
  RowSearchResult result =
      SearchRows(1000, OutcomeRule::Same(), options, test.Trial(), {}, nullptr);
  EXPECT_EQ(result.Ending, RowSearchEnding::OutOfRuns);
  EXPECT_EQ(result.RunsMade, 6);
  EXPECT_TRUE(test.Shows(result.Found)) << "the best set so far still shows the outcome";
  EXPECT_LT(result.Found.size(), 1000u);

  // Cancelled from the progress report, as a Cancel button would.
  CancelFlag cancel;
  std::vector<std::int64_t> reported;
  options.MaxRuns = 0;
  options.Jobs = 2;
  result = SearchRows(
      1000, OutcomeRule::Same(), options, test.Trial(),
      [&](const RowSearchProgress& progress) {
        reported.push_back(progress.RunsUsed);
        EXPECT_EQ(progress.Standings.size(), 1000u);
        if (progress.RunsUsed >= 8) cancel.Raise();
      },
      &cancel);
  EXPECT_EQ(result.Ending, RowSearchEnding::Cancelled);
  EXPECT_FALSE(result.Final());
  EXPECT_TRUE(test.Shows(result.Found));
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
}

TEST(RowSearchTest, ARunThatCannotBeMadeEndsTheSearchWithItsMessage) {
  std::atomic<int> calls = 0;
  const TrialFunction failing = [&](const RowSubset& rows, const CancelFlag&) {
    if (++calls > 3) throw Failure(kInOutErrorKind, "Disk full");
    return rows.size() == 50 ? kCrash : kClean;
  };
  const RowSearchResult result = Search(50, failing, SearchQuestion::SmallestSet, 2);
  EXPECT_EQ(result.Ending, RowSearchEnding::RunFailed);
  EXPECT_EQ(result.Message, "Disk full");
}

TEST(RowSearchTest, ParallelRunsAreEndedWhenTheirAnswerIsNoLongerNeeded) {
  // Slow runs that end early when cancelled: with 4 jobs the speculative ones are let go.
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  const ChosenRowsTest test{{333}, false};
  const TrialFunction slow = [&](const RowSubset& rows, const CancelFlag& cancel) {
    const int now = ++running;
    int most = mostAtOnce;
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
    for (int i = 0; i < 20 && !cancel.Raised(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --running;
    return test.Shows(rows) ? kCrash : kClean;
  };
  const RowSearchResult result = Search(1000, slow, SearchQuestion::SmallestSet, 4);
  EXPECT_EQ(result.Found, RowSubset{333});
  // A run let go may still be ending when its place is taken, never more than one per place.
  EXPECT_LE(mostAtOnce.load(), 8);
  EXPECT_GT(mostAtOnce.load(), 1);
  EXPECT_EQ(running.load(), 0) << "every run has ended when the search returns";
}

}  // namespace
}  // namespace glitchmill

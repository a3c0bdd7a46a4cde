#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/cancel_flag.h"
#include "narrowing/outcome_rule.h"
#include "narrowing/search_plan.h"
#include "narrowing/trial_outcome.h"

namespace glitchmill {

// One test run of `rows` (positions among the rows searched, ascending): their changes made to a
// fresh copy of the file, the test program run on it, the outcome told. Called from several
// threads at once when runs go in parallel. When `cancel` is raised it ends its program and
// returns soon; what it returns then is ignored. Throws a Failure when the run cannot be made
// (the program is missing, the copy failed): that ends the search, never as a verdict.
using TrialFunction = std::function<TrialOutcome(const RowSubset& rows, const CancelFlag& cancel)>;

struct RowSearchOptions {
  SearchQuestion Question = SearchQuestion::SmallestSet;
  // Test runs at once (at least 1): the questions the search needs together (the smallest set
  // asks more of them a round when there are more jobs), then those it would ask next.
  int Jobs = 1;
  // The most test runs made in all, speculative ones included; 0: four per row.
  std::int64_t MaxRuns = 0;
  // Draws the rows an EachRow search tries alone to check its groups.
  std::uint64_t Seed = 0;
};

struct RowSearchProgress {
  std::int64_t RunsUsed = 0;  // runs whose verdict the search used
  std::int64_t RunsMade = 0;  // runs started, speculative ones included
  std::int64_t Bound = 0;     // the bound for the rows found so far (at least one)
  std::size_t RowsInQuestion = 0;
  std::vector<RowStanding> Standings;  // one per row searched
};

enum class RowSearchEnding {
  Finished,          // the search has its answer
  Cancelled,         // the cancel flag was raised: the best set so far
  OutOfRuns,         // MaxRuns were made: the best set so far
  AllRowsDoNotShow,  // all the rows do not give the outcome asked for
  NoRowsAlsoShow,    // the outcome comes without any row too: the test cannot tell
  RunFailed,         // a run could not be made
};

// What a search whose groups hid rows says of it, after its count.
inline constexpr char kGroupsHidRowsText[] =
    "The test is not monotone: groups of rows hid rows that give the outcome alone, so every "
    "row ruled out in a group was tried alone.";

struct RowSearchResult {
  RowSearchEnding Ending = RowSearchEnding::Finished;
  // The found rows when Finished; otherwise the best set so far.
  RowSubset Found;
  std::vector<RowStanding> Standings;
  std::int64_t RunsUsed = 0;
  std::int64_t RunsMade = 0;
  std::int64_t Bound = 0;  // for the rows found
  // Why the search did not end as Finished, for the user; empty when it did.
  std::string Message;
  // A verdict contradicted another (a subset showed where a set holding it did not), or the
  // final check run again disagreed. The search still ends with a set; this says how far to
  // trust it.
  std::string Inconsistency;
  // EachRow: groups that did not give the outcome hid rows that give it alone, so every row
  // ruled out in a group was tried alone.
  bool GroupsHidRows = false;

  bool Final() const { return Ending == RowSearchEnding::Finished; }
  // The search ended with no set to give back (the rows cannot be told apart, or a run could not
  // be made): Message says why.
  bool FoundNothing() const {
    return Ending == RowSearchEnding::AllRowsDoNotShow ||
           Ending == RowSearchEnding::NoRowsAlsoShow || Ending == RowSearchEnding::RunFailed;
  }
};

// Searches `rowCount` rows (at least 1) for the rows that matter: runs all rows and no rows
// first (all must show the outcome, none must not), then the plan for `options.Question`, then
// its final check once more: the found rows, and for the smallest set each of them left out.
// `progress` hears after every run that finished, on the calling thread; `cancel` (may be null)
// ends the search with the best set so far. Every run it started has ended when it returns.
RowSearchResult SearchRows(std::size_t rowCount, OutcomeRule rule, const RowSearchOptions& options,
                           const TrialFunction& trial,
                           const std::function<void(const RowSearchProgress&)>& progress,
                           const CancelFlag* cancel);

}  // namespace glitchmill

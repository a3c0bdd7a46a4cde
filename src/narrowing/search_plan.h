#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "narrowing/outcome_rule.h"

namespace glitchmill {

// Rows are named by their position among the rows searched (0 to n - 1). A subset lists
// positions in ascending order: the order the rows are applied in.
using RowSubset = std::vector<std::size_t>;

// Where a row stands in a search, as a picture of it shows.
enum class RowStanding : std::uint8_t { InQuestion, RuledOut, Found };

enum class SearchQuestion {
  SmallestSet,  // rows that together give the outcome, none of which can be left out
  EachRow,      // every row that gives the outcome by itself
};

// A search for the rows that matter, as a procedure: it names the subsets whose verdicts it needs
// next and decides what to ask after from the verdicts so far alone. Deterministic, so a copy can
// be asked "what next, if this verdict were X" to run likely questions ahead, in parallel.
//
// Both searches start from what the caller has checked before: all n rows show the outcome and
// no rows do not. Undecided verdicts count as "does not show", so a set found still shows it.
class SearchPlan {
 public:
  virtual ~SearchPlan() = default;
  virtual std::unique_ptr<SearchPlan> Clone() const = 0;

  // The subsets whose verdicts the search needs next, the first `most` of them, best asked in this
  // order; it uses every one unless an earlier answer makes it needless. Runs in parallel ask them
  // together. Empty once the search has its answer.
  virtual std::vector<RowSubset> NextQuestions(std::size_t most) const = 0;
  // The verdict on a subset NextQuestions() named; a verdict on any other subset is ignored.
  virtual void Answer(const RowSubset& subset, Verdict verdict) = 0;

  // The answer when NextQuestions() is empty; before that the best set so far: the smallest set
  // known to show the outcome (SmallestSet) or the rows found alone so far (EachRow).
  virtual RowSubset Found() const = 0;
  virtual std::vector<RowStanding> Standings() const = 0;
  // Rows whose standing is still open.
  virtual std::size_t RowsInQuestion() const = 0;
  // Whether the search will ask `subset` later whatever the verdicts before it, though it is not
  // among the first questions now: a run of it is worth finishing.
  virtual bool AsksLater(const RowSubset& subset) const = 0;
  // The verdict the first of NextQuestions() is likelier to get, for running ahead the questions
  // that would follow it.
  virtual Verdict LikelierVerdict() const = 0;
  // EachRow: groups that did not give the outcome held rows that give it alone (more rows took
  // it away), so every row ruled out in a group was then tried alone.
  virtual bool GroupsHidRows() const { return false; }
};

struct SearchPlanShape {
  std::size_t RowCount = 1;  // at least 1
  // Runs that go at once; the smallest set splits its rows into more parts when there are more.
  int Jobs = 1;
  // Draws the rows an EachRow search tries alone to check that groups hid none.
  std::uint64_t Seed = 0;
};

// A search of `shape.RowCount` rows.
//
// SmallestSet: a search over prefixes finds the last row a working prefix needs: each round asks
// the prefixes that split the open range into min(jobs + 1, 4) parts (with one job, a binary
// search); that row joins the found set and the search repeats within the rows before it, until
// the found set shows the outcome by itself. Then each found row is left out, to confirm that
// none can be (1-minimal); a row whose absence still shows is dropped. With k rows found among n
// on a test where more rows never take the outcome away, at most k·⌈log2 n⌉ + 2k questions with
// one job, 2 of which (no rows, and the found set without its last row) the caller already knows
// the answer to; more parts ask more questions a round, never more than 2k·⌈log2 n⌉ + 2k.
//
// EachRow: halves of every subset that shows the outcome are asked, depth first, down to single
// rows; at most 2k·⌈log2 n⌉ questions when each of the k rows found acts alone. Once more than a
// third of the rows decided give the outcome alone, and asking each open row alone costs no more
// than ⌈log2 n⌉ questions per row found, the rest are each asked alone (cheaper when most do).
// Then rows ruled out only as part of a group are tried alone: all of them when there are at
// most 32, otherwise 32 drawn with the seed; should any give the outcome, groups hid rows, and
// every row ruled out in a group is tried alone.
std::unique_ptr<SearchPlan> MakeSearchPlan(SearchQuestion question, const SearchPlanShape& shape);

// The most test runs a search of k rows found among n may need on a test where more rows never
// take the outcome away, with its checks of all rows and of none and its final check run twice:
// 2·k·⌈log2 n⌉ + k + 2, and for SmallestSet k more (each found row left out, checked again), for
// EachRow up to 32 more (rows ruled out in groups, tried alone).
std::int64_t SearchRunBound(SearchQuestion question, std::size_t rowCount, std::size_t found);

}  // namespace glitchmill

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

// A search for the rows that matter, as a serial procedure: it asks for one subset's verdict at a
// time and decides what to ask next from the verdicts so far alone. Deterministic, so a copy can
// be asked "what next, if this verdict were X" to run likely questions ahead, in parallel.
//
// Both searches start from what the caller has checked before: all n rows show the outcome and
// no rows do not. Undecided verdicts count as "does not show", so a set found still shows it.
class SearchPlan {
 public:
  virtual ~SearchPlan() = default;
  virtual std::unique_ptr<SearchPlan> Clone() const = 0;

  // The subset whose verdict the search needs next; none once the search has its answer.
  virtual std::optional<RowSubset> NextQuestion() const = 0;
  // The verdict on the subset NextQuestion() named.
  virtual void Answer(Verdict verdict) = 0;

  // The answer when NextQuestion() is none; before that the best set so far: the smallest set
  // known to show the outcome (SmallestSet) or the rows found alone so far (EachRow).
  virtual RowSubset Found() const = 0;
  virtual std::vector<RowStanding> Standings() const = 0;
  // Rows whose standing is still open.
  virtual std::size_t RowsInQuestion() const = 0;
};

// A search of `rowCount` rows (at least 1).
//
// SmallestSet: a binary search over prefixes finds the last row a working prefix needs; that row
// joins the found set and the search repeats within the rows before it, until the found set shows
// the outcome by itself. Then each found row is left out once, to confirm that none can be
// (1-minimal); a row whose absence still shows is dropped. With k rows found among n on a test
// where more rows never take the outcome away, at most k·⌈log2 n⌉ + 2k questions, two of which
// (no rows, and the found set without its last row) the caller already knows the answer to.
//
// EachRow: halves of every subset that shows the outcome are asked in turn, down to single rows;
// at most 2k·⌈log2 n⌉ questions when each of the k rows found acts alone.
std::unique_ptr<SearchPlan> MakeSearchPlan(SearchQuestion question, std::size_t rowCount);

// The most test runs a search of k rows found among n may need, with its checks of all rows, of
// none and the final re-run of the found set: 2·k·⌈log2 n⌉ + k + 2.
std::int64_t SearchRunBound(std::size_t rowCount, std::size_t found);

}  // namespace glitchmill

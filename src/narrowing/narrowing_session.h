#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "narrowing/program_trials.h"
#include "narrowing/row_search.h"

namespace glitchmill {

// A whole search, as a front end asks for it.
struct NarrowingRequest {
  std::string SourcePath;
  // Receives the source with the found rows written once the search has its final answer. Its
  // name is the name the test copies get.
  std::string TargetPath;
  // The found rows are written into the source itself (TargetPath names it).
  bool OverwriteSource = false;
  TestProgramSetup Program;
  OutcomeRule Rule = OutcomeRule::Same();
  // None: the program may run as long as it likes (the user judges, or a test that always ends).
  std::optional<std::chrono::milliseconds> Timeout;
  RowSearchOptions Search;
  // The rows searched, in list order.
  std::vector<SearchedRow> Rows;
};

// The user's answer for one judged run of `rows` (positions among the rows searched), asked
// while the program runs on the copy.
using JudgeFunction = std::function<TrialOutcome::Answer(const RowSubset& rows)>;

struct NarrowingReport {
  RowSearchResult Search;
  // The found rows' indices in the combination list, ascending.
  std::vector<std::size_t> FoundListIndices;
  // The target written with the found rows; empty when none was (the answer is not final).
  std::string TargetWritten;
  // Why the target could not be written; empty when it was or was not to be.
  std::string TargetFailure;
  // Why the test runs' scratch folder could not be removed whole; empty when it was.
  std::string ScratchFailure;
  std::chrono::milliseconds Elapsed{0};
};

// Runs the search: test runs in a scratch folder (Rule Judged: one at a time, each answered by
// `judge`), then, when the answer is final, the target written. Throws a Failure before the
// first run when the search cannot start (no rows, a row outside the source, no room for the
// copies); every other ending is in the report.
NarrowingReport RunNarrowing(const NarrowingRequest& request,
                             const std::function<void(const RowSearchProgress&)>& progress,
                             const CancelFlag* cancel, const JudgeFunction& judge = {});

// "3,17,250": the form a list of rows is given back in.
std::string RowListText(const std::vector<std::size_t>& rows);

}  // namespace glitchmill

#include "narrowing/narrowing_session.h"

#include <algorithm>

#include "common/failure.h"
#include "platform/leftover_processes.h"
#include "platform/path_parts.h"

namespace glitchmill {

NarrowingReport RunNarrowing(const NarrowingRequest& request,
                             const std::function<void(const RowSearchProgress&)>& progress,
                             const CancelFlag* cancel, const JudgeFunction& judge) {
  if (request.Rows.empty()) throw Failure(kGeneralFailureKind, "There are no rows to search.");
  const auto start = std::chrono::steady_clock::now();
  const bool judged = request.Rule.kind() == OutcomeRule::Kind::Judged;
  RowSearchOptions options = request.Search;
  if (judged) options.Jobs = 1;  // the user watches one run at a time

  ProgramTrialSetup setup;
  setup.SourcePath = request.SourcePath;
  setup.CopyName = NamePart(request.TargetPath);
  setup.Program = request.Program;
  setup.Timeout = judged ? std::nullopt : request.Timeout;
  setup.WatchedText = request.Rule.WatchedText();
  setup.Rows = request.Rows;

  NarrowingReport report;
  {
    // Whatever a test program leaves running ends with its run, not with us.
    const LeftoverProcessKeeper keeper;
    ProgramTrials trials(setup, options.Jobs);
    const TrialFunction trial = [&](const RowSubset& rows, const CancelFlag& runCancel) {
      if (judged) return trials.RunJudged(rows, [&] { return judge(rows); });
      return trials.Run(rows, runCancel);
    };
    report.Search = SearchRows(request.Rows.size(), request.Rule, options, trial, progress, cancel);
    report.ScratchFailure = trials.RemoveScratch();
  }
  for (const std::size_t position : report.Search.Found)
    report.FoundListIndices.push_back(request.Rows[position].ListIndex);
  std::sort(report.FoundListIndices.begin(), report.FoundListIndices.end());

  if (report.Search.Final()) {
    try {
      if (request.OverwriteSource) {
        WriteRows(request.SourcePath, request.Rows, report.Search.Found);
      } else {
        WriteCopyWithRows(request.SourcePath, request.TargetPath, request.Rows,
                          report.Search.Found);
      }
      report.TargetWritten = request.TargetPath;
    } catch (const Failure& failure) {
      report.TargetFailure = ErrorReport(failure);
    }
  }
  report.Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return report;
}

std::string RowListText(const std::vector<std::size_t>& rows) {
  std::string text;
  for (const std::size_t row : rows) {
    if (!text.empty()) text += ',';
    text += std::to_string(row);
  }
  return text;
}

}  // namespace glitchmill

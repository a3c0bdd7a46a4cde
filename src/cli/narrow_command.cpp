#include "cli/narrow_command.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "cli/chosen_rows.h"
#include "cli/corrupt_command.h"
#include "cli/shared_files.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "narrowing/narrowing_session.h"
#include "narrowing/searched_rows.h"

namespace glitchmill {
namespace {

std::string Summary(const NarrowingReport& report, std::size_t rowCount) {
  const RowSearchResult& search = report.Search;
  std::ostringstream summary;
  summary << search.Found.size() << " of " << rowCount << " rows matter (" << search.RunsUsed
          << " test runs used of at most " << search.Bound << ", " << search.RunsMade << " made, "
          << std::fixed << std::setprecision(1)
          << static_cast<double>(report.Elapsed.count()) / 1000.0 << " s).";
  return summary.str();
}

}  // namespace

int RunNarrowCommand(const NarrowRequest& request, std::ostream& out, std::ostream& messages,
                     bool showProgress, const CancelFlag* cancel) {
  const std::string targetPath = StartSession(request.Session).TargetPath;
  std::optional<CommandFile> target;
  if (!request.Session.Overwrite) target = CommandFile{"the target", targetPath};
  std::optional<CommandFile> found;
  if (request.OutPath) found = CommandFile{"the combination file written", *request.OutPath};
  if (!NoSharedFiles({{"the source", request.Session.SourcePath},
                      {"the combination file", request.CombosPath}},
                     {target, found}, messages)) {
    return kExitUsage;
  }
  CombinationList list;
  if (!LoadCombinationList(request.CombosPath, list, messages)) return kExitFailed;
  const auto rows = ChosenRows(request.Rows, list.RowCount(), messages);
  if (!rows) return kExitUsage;

  NarrowingRequest narrowing;
  narrowing.SourcePath = request.Session.SourcePath;
  narrowing.TargetPath = targetPath;
  narrowing.OverwriteSource = request.Session.Overwrite;
  narrowing.Program = request.Program;
  narrowing.Rule = *OutcomeRule::Parse(request.When);
  narrowing.Timeout = TimeoutFromSeconds(request.TimeoutSeconds);
  narrowing.Search.Question =
      request.EachRow ? SearchQuestion::EachRow : SearchQuestion::SmallestSet;
  narrowing.Search.Jobs = request.Jobs.value_or(DefaultSearchJobs());
  narrowing.Search.MaxRuns = request.MaxRuns.value_or(0);
  // The rows drawn to check the groups: the same for the same --seed.
  narrowing.Search.Seed = request.Session.Seed.value_or(0);

  NarrowingReport report;
  try {
    narrowing.Rows = SearchedRows(list, *rows);
    const auto progress = [&](const RowSearchProgress& now) {
      if (!showProgress) return;
      messages << "\r" << now.RunsUsed << " test runs (bound " << now.Bound << "), "
               << now.RowsInQuestion << " rows in question   " << std::flush;
    };
    report = RunNarrowing(narrowing, progress, cancel);
    if (showProgress) messages << "\r" << std::string(60, ' ') << "\r";
  } catch (const Failure& failure) {
    messages << failure.Message() << '\n';
    return kExitFailed;
  }

  const RowSearchResult& search = report.Search;
  if (search.FoundNothing()) {
    messages << search.Message << '\n';
    return kExitFailed;
  }
  out << RowListText(report.FoundListIndices) << '\n' << std::flush;
  messages << Summary(report, rows->size()) << '\n';
  if (!search.Message.empty()) messages << search.Message << '\n';
  if (search.GroupsHidRows) messages << kGroupsHidRowsText << '\n';
  if (!search.Inconsistency.empty()) messages << search.Inconsistency << '\n';
  if (!report.TargetWritten.empty()) messages << "Wrote " << report.TargetWritten << '\n';
  if (!report.TargetFailure.empty()) messages << report.TargetFailure << '\n';
  if (!report.ScratchFailure.empty()) messages << report.ScratchFailure << '\n';
  int status = search.Ending == RowSearchEnding::Cancelled ? kExitInterrupted : kExitCompleted;
  if (request.OutPath) {
    try {
      std::vector<Combination> found;
      for (const std::size_t position : search.Found)
        found.push_back(narrowing.Rows[position].Change);
      WriteCombinationFile(*request.OutPath, found);
    } catch (const Failure& failure) {
      messages << ErrorReport(failure) << '\n';
      if (status == kExitCompleted) status = kExitFailed;
    }
  }
  if (!report.TargetFailure.empty() && status == kExitCompleted) status = kExitFailed;
  return status;
}

}  // namespace glitchmill

#include "hunt/bucket_narrowing.h"

#include "common/failure.h"
#include "hunt/finding_site.h"
#include "narrowing/program_trials.h"
#include "narrowing/row_search.h"
#include "platform/path_parts.h"

namespace glitchmill {
namespace {

BucketNarrowing Answer(const RowSearchResult& search, const std::vector<Combination>& rows) {
  BucketNarrowing narrowing;
  if (!search.Final()) {
    narrowing.Message = search.Message;
    return narrowing;
  }
  for (const std::size_t row : search.Found) narrowing.Rows.push_back(rows[row]);
  return narrowing;
}

}  // namespace

BucketNarrowing NarrowFinding(const CampaignSettings& settings, const Finding& finding,
                              const std::vector<Combination>& rows, int jobs,
                              const CancelFlag* cancel) {
  if (rows.empty()) return {{}, "The finding has no rows to narrow."};
  ProgramTrialSetup setup;
  setup.SourcePath = settings.SourcePath;
  setup.CopyName = std::string(NamePart(settings.SourcePath));
  setup.Program = settings.Program;
  setup.Timeout = settings.Timeout;
  setup.WatchedText = settings.Rules.WatchedText();
  for (std::size_t row = 0; row < rows.size(); ++row) setup.Rows.push_back({row, rows[row]});
  try {
    ProgramTrials trials(setup, jobs);
    RowSearchOptions options;
    options.Jobs = jobs;
    const RowSearchResult same = SearchRows(
        rows.size(), OutcomeRule::Same(), options,
        [&](const RowSubset& subset, const CancelFlag& runCancel) {
          return trials.Run(subset, runCancel);
        },
        {}, cancel);
    if (!same.Final() || !finding.Site) return Answer(same, rows);

    const std::string& site = *finding.Site;
    const CancelFlag never;
    const DebuggedRun check = trials.RunDebugged(same.Found, cancel != nullptr ? *cancel : never);
    if (!check.Unavailable.empty() || CrashSite(check) == site) return Answer(same, rows);
    // The set found crashes elsewhere: what counts now is a crash at the bucket's site.
    const RowSearchResult atSite = SearchRows(
        rows.size(), OutcomeRule::Crash(), options,
        [&](const RowSubset& subset, const CancelFlag& runCancel) {
          TrialOutcome outcome;
          if (CrashSite(trials.RunDebugged(subset, runCancel)) == site) {
            outcome.kind = TrialOutcome::Kind::Crashed;
            outcome.Code = finding.Code.value_or(0);
          }
          return outcome;
        },
        {}, cancel);
    return Answer(atSite, rows);
  } catch (const Failure& failure) {
    return {{}, failure.Message()};
  }
}

}  // namespace glitchmill

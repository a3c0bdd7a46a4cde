#include "hunt/bucket_narrowing.h"

#include "common/failure.h"
#include "hunt/finding_site.h"
#include "hunt/sanitizer_options.h"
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

// What a run must show to be the finding again, besides its site (a run elsewhere reads as a
// clean exit): a crash or a hang as such, an exit or output by its code.
OutcomeRule RuleFor(const Finding& finding) {
  switch (finding.Outcome) {
    case FindingKind::Crash:
      return OutcomeRule::Crash();
    case FindingKind::Hang:
      return OutcomeRule::Hang();
    case FindingKind::Exit:
      return OutcomeRule::Exit(finding.Code.value_or(0));
    case FindingKind::Output:
      break;
  }
  return OutcomeRule::Same();
}

}  // namespace

ProgramTrialSetup TrialSetupFor(const CampaignSettings& settings,
                                const std::vector<Combination>& rows) {
  ProgramTrialSetup setup;
  setup.SourcePath = settings.SourcePath;
  setup.CopyName = std::string(NamePart(settings.SourcePath));
  setup.Program = settings.Program;
  setup.Timeout = settings.Timeout;
  setup.WatchedText = settings.Rules.WatchedText();
  setup.Environment = ChooseSanitizerOptions(EnvironmentVariable, true).Environment;
  for (std::size_t row = 0; row < rows.size(); ++row) setup.Rows.push_back({row, rows[row]});
  return setup;
}

BucketNarrowing NarrowFinding(const CampaignSettings& settings, const Finding& finding,
                              const std::vector<Combination>& rows, int jobs,
                              const CancelFlag* cancel,
                              const std::function<void(std::int64_t)>& testRuns) {
  if (rows.empty()) return {{}, "The finding has no rows to narrow."};
  const ProgramTrialSetup setup = TrialSetupFor(settings, rows);
  const auto progress = [&](const RowSearchProgress& now) {
    if (testRuns) testRuns(now.RunsMade);
  };
  try {
    ProgramTrials trials(setup, jobs);
    RowSearchOptions options;
    options.Jobs = jobs;
    if (!finding.Site) {
      const RowSearchResult same = SearchRows(
          rows.size(), OutcomeRule::Same(), options,
          [&](const RowSubset& subset, const CancelFlag& runCancel) {
            return trials.Run(subset, runCancel);
          },
          progress, cancel);
      return Answer(same, rows);
    }
    // A bucket is its fault: what counts is the finding's outcome at the finding's site, read
    // from each run itself, so that rows which reach another fault first are not taken for it.
    const std::string& site = *finding.Site;
    const RowSearchResult atSite = SearchRows(
        rows.size(), RuleFor(finding), options,
        [&](const RowSubset& subset, const CancelFlag& runCancel) {
          const ReadTrial trial = trials.RunRead(subset, runCancel);
          return CrashSite(trial.Stack, trial.Output) == site ? trial.Outcome : TrialOutcome{};
        },
        progress, cancel);
    return Answer(atSite, rows);
  } catch (const Failure& failure) {
    return {{}, failure.Message()};
  }
}

}  // namespace glitchmill

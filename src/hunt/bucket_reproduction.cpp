#include "hunt/bucket_reproduction.h"

#include <csignal>

#include "combos/combination_file.h"
#include "common/failure.h"
#include "hunt/bucket_narrowing.h"
#include "hunt/finding_site.h"
#include "narrowing/program_trials.h"

namespace glitchmill {
namespace {

// The code of a finding whose program reported a sanitizer's error and exited: an abort's, as the
// sanitizers' abort_on_error ends it.
#ifdef _WIN32
constexpr std::uint32_t kSanitizerReportCode = 3;
#else
constexpr std::uint32_t kSanitizerReportCode = SIGABRT;
#endif

}  // namespace

TrialOutcome CountedOutcome(const ReadTrial& trial) {
  TrialOutcome outcome = trial.Outcome;
  if (outcome.kind == TrialOutcome::Kind::Exited && SanitizerSite(trial.Output)) {
    outcome.kind = TrialOutcome::Kind::Crashed;
    outcome.Code = kSanitizerReportCode;
  }
  return outcome;
}

BucketReproduction ReproduceBucket(const CampaignSettings& settings, const std::string& folder,
                                   const BucketRow& bucket, const std::vector<Finding>& findings,
                                   const CancelFlag* cancel) {
  BucketReproduction reproduction;
  const Finding* first = nullptr;
  for (const Finding& finding : findings)
    if (finding.Run == bucket.FirstRun) first = &finding;
  if (first == nullptr) {
    reproduction.Failure = "The bucket's first finding is not in the findings.";
    return reproduction;
  }
  const std::string rowsFile = bucket.Narrowed.empty() ? first->Combos : bucket.Narrowed;
  try {
    const std::vector<Combination> rows = ReadCombinationRows(folder + "/" + rowsFile);
    ProgramTrials trials(TrialSetupFor(settings, rows), 1);
    RowSubset all(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) all[row] = row;
    const CancelFlag never;
    const ReadTrial trial = trials.RunRead(all, cancel != nullptr ? *cancel : never);
    const TrialOutcome outcome = CountedOutcome(trial);
    reproduction.Described = DescribeOutcome(outcome);
    if (const std::optional<FindingOutcome> counted = settings.Rules.Classify(outcome)) {
      const std::optional<std::string> site = CrashSite(trial.Stack, trial.Output);
      reproduction.Signature = SignatureText(*counted, site);
      reproduction.ShownSignature = ShownSignatureText(*counted, site);
      reproduction.Matches = first->Signature && reproduction.Signature == *first->Signature;
    }
  } catch (const Failure& failure) {
    reproduction = {};
    reproduction.Failure = failure.Message();
  }
  return reproduction;
}

}  // namespace glitchmill

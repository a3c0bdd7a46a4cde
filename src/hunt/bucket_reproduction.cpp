#include "hunt/bucket_reproduction.h"

#include "combos/combination_file.h"
#include "common/failure.h"
#include "hunt/bucket_narrowing.h"
#include "hunt/finding_site.h"
#include "narrowing/program_trials.h"

namespace glitchmill {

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
  const std::string rowsFile = BucketRowsFile(bucket, findings);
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

#include "hunt/bucket_sorting.h"

#include <algorithm>

#include "hunt/finding_site.h"

namespace glitchmill {

std::string SignatureText(const FindingOutcome& outcome, const std::optional<std::string>& site) {
  std::string text(FindingKindName(outcome.Kind));
  if (outcome.Code) text += " " + CodeText(outcome.Code);
  if (site) text += " at " + *site;
  return text;
}

BucketSorter::BucketSorter(const std::vector<Finding>& known) {
  for (const Finding& finding : known) {
    if (!finding.Signature) continue;
    ++findingsOf_[*finding.Signature];
    numberOf_.emplace(*finding.Signature, numberOf_.size() + 1);
  }
}

std::string BucketSorter::Biggest(const FindingOutcome& outcome) const {
  const std::string plain = SignatureText(outcome, std::nullopt);
  std::string biggest = plain;
  std::uint64_t most = 0;
  for (const auto& [signature, findings] : findingsOf_) {
    const bool ofThisCode = signature == plain || signature.rfind(plain + " at ", 0) == 0;
    if (ofThisCode && findings > most) {
      biggest = signature;
      most = findings;
    }
  }
  return biggest;
}

void BucketSorter::Count(Finding& finding, const std::string& signature) {
  ++findingsOf_[signature];
  const auto [number, added] = numberOf_.emplace(signature, numberOf_.size() + 1);
  finding.Signature = signature;
  finding.Bucket = number->second;
}

void BucketSorter::Sort(Finding& finding, const ReRun& reRun) {
  std::unique_lock lock(mutex_);
  finding.Site.reset();
  const FindingOutcome outcome = finding.OutcomeAndCode();
  // Crashes and hangs have a site; a hang's frames are read where it hangs.
  const bool sited = (outcome.Kind == FindingKind::Crash && outcome.Code.has_value()) ||
                     outcome.Kind == FindingKind::Hang;
  const std::string key = SignatureText(outcome, std::nullopt);
  const bool reRunIt = sited && unavailable_.empty() && quietReRuns_[key] < kReRunsWithoutNewSite;
  if (!reRunIt) {
    Count(finding, sited ? Biggest(outcome) : key);
    return;
  }
  lock.unlock();
  const auto start = std::chrono::steady_clock::now();
  const DebuggedRun run = reRun();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // A re-run that ended otherwise than the finding (a crash that timed out under the debugger)
  // says nothing of its site.
  const bool same = outcome.Kind == FindingKind::Hang ? run.Ending == ProgramEnding::TimedOut
                                                      : run.Ending == ProgramEnding::Crashed;
  const std::optional<std::string> site =
      run.Unavailable.empty() && same ? CrashSite(run) : std::nullopt;
  lock.lock();
  ++reRuns_;
  reRunTime_ += took;
  if (!run.Unavailable.empty() && unavailable_.empty()) unavailable_ = run.Unavailable;
  if (!site) {
    ++quietReRuns_[key];
    Count(finding, Biggest(outcome));
    return;
  }
  const std::string signature = SignatureText(outcome, site);
  if (findingsOf_.count(signature) != 0) {
    ++quietReRuns_[key];
  } else {
    quietReRuns_[key] = 0;
  }
  finding.Site = site;
  Count(finding, signature);
}

std::string BucketSorter::Unavailable() const {
  const std::lock_guard lock(mutex_);
  return unavailable_;
}

int BucketSorter::ReRuns() const {
  const std::lock_guard lock(mutex_);
  return reRuns_;
}

std::chrono::milliseconds BucketSorter::ReRunTime() const {
  const std::lock_guard lock(mutex_);
  return reRunTime_;
}

void NumberBuckets(std::vector<Finding>& findings) {
  std::map<std::string, std::uint64_t> numbers;
  for (Finding& finding : findings) {
    if (!finding.Signature) continue;
    const auto [number, added] = numbers.emplace(*finding.Signature, numbers.size() + 1);
    finding.Bucket = number->second;
  }
}

std::vector<BucketRow> BucketTable(const std::vector<Finding>& findings) {
  std::vector<BucketRow> rows;
  for (const Finding& finding : findings) {
    if (!finding.Bucket || !finding.Signature) continue;
    const std::uint64_t bucket = *finding.Bucket;
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const BucketRow& row) { return row.Bucket == bucket; });
    if (row == rows.end()) {
      rows.push_back({bucket, 0, finding.Outcome, *finding.Signature, finding.Run, ""});
      row = rows.end() - 1;
    }
    ++row->Findings;
    row->FirstRun = std::min(row->FirstRun, finding.Run);
    if (finding.Narrowed) row->Narrowed = *finding.Narrowed;
  }
  std::sort(rows.begin(), rows.end(),
            [](const BucketRow& a, const BucketRow& b) { return a.Bucket < b.Bucket; });
  return rows;
}

}  // namespace glitchmill

#include "hunt/bucket_sorting.h"

#include <algorithm>


namespace glitchmill {

std::string SignatureText(const FindingOutcome& outcome, const std::optional<std::string>& site) {
  std::string text(FindingKindName(outcome.Kind));
  if (outcome.Code) text += " " + CodeText(outcome.Code);
  if (site) text += " at " + *site;
  return text;
}

std::string ShownSignatureText(const FindingOutcome& outcome,
                               const std::optional<std::string>& site) {
  std::string text(FindingKindName(outcome.Kind));
  if (outcome.Code) text += " " + ShownCodeText(outcome);
  if (site) text += " at " + *site;
  return text;
}

BucketSorter::BucketSorter(const std::vector<Finding>& known) {
  for (const Finding& finding : known)
    if (finding.Signature) numberOf_.emplace(*finding.Signature, numberOf_.size() + 1);
}

void BucketSorter::Sort(Finding& finding) {
  const std::string signature = SignatureText(finding.OutcomeAndCode(), finding.Site);
  const std::lock_guard lock(mutex_);
  const auto [number, added] = numberOf_.emplace(signature, numberOf_.size() + 1);
  finding.Signature = signature;
  finding.Bucket = number->second;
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
      rows.push_back({bucket, 0, finding.Outcome,
                      ShownSignatureText(finding.OutcomeAndCode(), finding.Site), finding.Run,
                      ""});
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

std::string BucketRowsFile(const BucketRow& bucket, const std::vector<Finding>& findings) {
  if (!bucket.Narrowed.empty()) return bucket.Narrowed;
  for (const Finding& finding : findings)
    if (finding.Run == bucket.FirstRun) return finding.Combos;
  return {};
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hunt/findings_file.h"

namespace glitchmill {

// "crash 11 at Crash < ReadHeader < main", "crash 11", "hang", "exit 4": what a bucket is, as
// findings.jsonl keeps it.
std::string SignatureText(const FindingOutcome& outcome, const std::optional<std::string>& site);
// The same as the tables show it, a crash's code named: "crash SIGSEGV 11 at ReadHeader < main".
std::string ShownSignatureText(const FindingOutcome& outcome,
                               const std::optional<std::string>& site);

// Sorts findings into one bucket per fault as they come: a finding's bucket is its signature (its
// outcome, its code and the site read from its own run, where it has one). Sort may be called
// from several threads at once.
class BucketSorter {
 public:
  // `known`: findings of the campaign sorted before (their signatures keep their numbers).
  explicit BucketSorter(const std::vector<Finding>& known = {});

  // Fills the finding's Signature and Bucket (a number in the order buckets appeared).
  void Sort(Finding& finding);

 private:
  std::mutex mutex_;
  std::map<std::string, std::uint64_t> numberOf_;  // signature -> bucket number
};

// Numbers the buckets of `findings` (in run order) 1, 2, ... in the order of their first runs,
// so that the numbers depend neither on the order runs finished in nor on shards.
void NumberBuckets(std::vector<Finding>& findings);

// A bucket as the table shows it.
struct BucketRow {
  std::uint64_t Bucket = 0;
  std::uint64_t Findings = 0;
  FindingKind Outcome = FindingKind::Crash;
  std::string Signature;  // as the tables show it (ShownSignatureText)
  std::uint64_t FirstRun = 0;
  std::string Narrowed;  // the file of its narrowed rows, or empty
};
std::vector<BucketRow> BucketTable(const std::vector<Finding>& findings);

// The combination file that stands for a bucket, beside the findings: its narrowed rows, or its
// first finding's where it was not narrowed; empty when that finding is not among `findings`.
std::string BucketRowsFile(const BucketRow& bucket, const std::vector<Finding>& findings);

}  // namespace glitchmill

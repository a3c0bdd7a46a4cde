#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hunt/findings_file.h"
#include "platform/crash_stack.h"

namespace glitchmill {

// Crashes (and hangs) of one outcome and code are re-run for their site until this many re-runs
// in a row found no new one: a re-run under a debugger costs about half a second, and a campaign finds
// the same few faults hundreds of times.
inline constexpr int kReRunsWithoutNewSite = 20;

// "crash 11 at Crash < ReadHeader < main", "crash 11", "hang", "exit 4".
std::string SignatureText(const FindingOutcome& outcome, const std::optional<std::string>& site);

// Sorts findings into one bucket per fault as they come: a finding's bucket is its signature
// (its outcome, its code and, for a crash, its site, read from a re-run under a debugger).
// Findings whose site was not read join the bucket of their outcome and code with the most
// findings. Sort may be called from several threads at once; re-runs run outside its lock.
class BucketSorter {
 public:
  // Re-runs a crash's or a hang's finding under a debugger.
  using ReRun = std::function<DebuggedRun()>;

  // `known`: findings of the campaign sorted before (their signatures count).
  explicit BucketSorter(const std::vector<Finding>& known = {});

  // Fills the finding's Site, Signature and Bucket (a number in the order buckets appeared).
  void Sort(Finding& finding, const ReRun& reRun);

  // Why no site can be read on this machine, once a re-run found out; empty otherwise.
  std::string Unavailable() const;
  // The re-runs made and the time they took, apart from the runs'.
  int ReRuns() const;
  std::chrono::milliseconds ReRunTime() const;

 private:
  std::string Biggest(const FindingOutcome& outcome) const;
  void Count(Finding& finding, const std::string& signature);

  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t> findingsOf_;  // signature -> findings
  std::map<std::string, std::uint64_t> numberOf_;    // signature -> bucket number
  std::map<std::string, int> quietReRuns_;  // outcome and code -> re-runs without a new site
  std::string unavailable_;
  int reRuns_ = 0;
  std::chrono::milliseconds reRunTime_{0};
};

// Numbers the buckets of `findings` (in run order) 1, 2, ... in the order of their first runs,
// so that the numbers depend neither on the order runs finished in nor on shards.
void NumberBuckets(std::vector<Finding>& findings);

// A bucket as the table shows it.
struct BucketRow {
  std::uint64_t Bucket = 0;
  std::uint64_t Findings = 0;
  FindingKind Outcome = FindingKind::Crash;
  std::string Signature;
  std::uint64_t FirstRun = 0;
  std::string Narrowed;  // the file of its narrowed rows, or empty
};
std::vector<BucketRow> BucketTable(const std::vector<Finding>& findings);

}  // namespace glitchmill

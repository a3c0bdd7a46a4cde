#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hunt/finding_outcome.h"
#include "narrowing/outcome_rule.h"
#include "narrowing/trial_outcome.h"

namespace glitchmill {

// What makes a run of a hunt a finding: any of a few rules (crash, hang, nonzero, exit:N,
// output:TEXT).
class CountingRules {
 public:
  // crash and hang.
  static CountingRules Default();
  // Each text is a rule, or several joined by commas ("crash,hang"); an "output:TEXT" takes the
  // rest of its text, commas and all. Nothing given: the default. At most one output rule (a
  // run watches for one text). Returns why the texts are refused in `problem`, or none.
  static std::optional<CountingRules> Parse(const std::vector<std::string>& texts,
                                            std::string& problem);

  // The finding a run's outcome makes, or none when it does not count.
  std::optional<FindingOutcome> Classify(const TrialOutcome& outcome) const;
  // The text the runs' output is searched for; empty without an output rule.
  std::string WatchedText() const;
  // The rules as given, one text each, sorted, so that the same rules in another order are the
  // same campaign.
  const std::vector<std::string>& Texts() const { return texts_; }
  // "a crash or a hang".
  std::string Describe() const;

 private:
  std::vector<OutcomeRule> rules_;
  std::vector<std::string> texts_;
};

}  // namespace glitchmill

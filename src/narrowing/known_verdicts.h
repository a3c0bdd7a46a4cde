#pragma once

#include <map>
#include <optional>
#include <string>

#include "narrowing/outcome_rule.h"
#include "narrowing/search_plan.h"
#include "narrowing/trial_outcome.h"

namespace glitchmill {

// "1 row", "5 rows".
std::string RowsText(std::size_t count);

// The outcomes of the subsets run so far, judged by one rule, and whether the verdicts agree: on
// a test where more rows never take the outcome away, a subset that shows where a set holding it
// did not is a contradiction, and the first one is kept for the user. A search asks it what it
// knows instead of running a subset twice.
class KnownVerdicts {
 public:
  explicit KnownVerdicts(OutcomeRule rule) : rule_(std::move(rule)) {}

  const OutcomeRule& Rule() const { return rule_; }
  // The outcome all the rows gave, which the rule "the same outcome" compares with; until then
  // nothing is judged (Judge has no verdict, and nothing is compared).
  void SetReference(const TrialOutcome& allRows);
  bool CanJudge() const { return rule_.kind() != OutcomeRule::Kind::Same || referenceSet_; }

  // The first outcome of a subset is the one kept.
  void Record(const RowSubset& rows, const TrialOutcome& outcome);
  bool Contains(const RowSubset& rows) const { return known_.contains(rows); }
  // The outcome of a subset run before; null when it was not.
  const TrialOutcome* OutcomeOf(const RowSubset& rows) const;
  // The verdict on a subset run before; none when it was not, or nothing can be judged yet.
  std::optional<Verdict> VerdictOf(const RowSubset& rows) const;
  // Marks a subset's verdict as used by the search; true the first time only, so that each run
  // counts once among the runs used.
  bool Use(const RowSubset& rows);

  // The first contradiction, for the user; empty while there is none.
  const std::string& Contradiction() const { return contradiction_; }

 private:
  struct Known {
    TrialOutcome outcome;
    bool used = false;
    bool compared = false;  // compared with the others for contradictions
  };

  void CompareNew();

  OutcomeRule rule_;
  bool referenceSet_ = false;
  std::map<RowSubset, Known> known_;
  std::string contradiction_;
};

}  // namespace glitchmill

#include "narrowing/known_verdicts.h"

#include <algorithm>

namespace glitchmill {

std::string RowsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

void KnownVerdicts::SetReference(const TrialOutcome& allRows) {
  if (referenceSet_) return;
  rule_.SetReference(allRows);
  referenceSet_ = true;
  CompareNew();
}

void KnownVerdicts::Record(const RowSubset& rows, const TrialOutcome& outcome) {
  known_.try_emplace(rows, Known{outcome});
  CompareNew();
}

const TrialOutcome* KnownVerdicts::OutcomeOf(const RowSubset& rows) const {
  const auto known = known_.find(rows);
  return known == known_.end() ? nullptr : &known->second.outcome;
}

std::optional<Verdict> KnownVerdicts::VerdictOf(const RowSubset& rows) const {
  const TrialOutcome* outcome = OutcomeOf(rows);
  if (outcome == nullptr || !CanJudge()) return std::nullopt;
  return rule_.Classify(*outcome);
}

bool KnownVerdicts::Use(const RowSubset& rows) {
  const auto known = known_.find(rows);
  if (known == known_.end() || known->second.used) return false;
  known->second.used = true;
  return true;
}

void KnownVerdicts::CompareNew() {
  if (!CanJudge()) return;
  for (auto& [rows, known] : known_) {
    if (known.compared) continue;
    known.compared = true;
    const Verdict verdict = rule_.Classify(known.outcome);
    if (verdict == Verdict::Undecided || !contradiction_.empty()) continue;
    for (const auto& [otherRows, other] : known_) {
      if (!other.compared || &other == &known) continue;
      const Verdict otherVerdict = rule_.Classify(other.outcome);
      const bool contradicts =
          (verdict == Verdict::Shows && otherVerdict == Verdict::DoesNotShow &&
           rows.size() <= otherRows.size() &&
           std::includes(otherRows.begin(), otherRows.end(), rows.begin(), rows.end())) ||
          (verdict == Verdict::DoesNotShow && otherVerdict == Verdict::Shows &&
           otherRows.size() <= rows.size() &&
           std::includes(rows.begin(), rows.end(), otherRows.begin(), otherRows.end()));
      if (!contradicts) continue;
      const bool newShows = verdict == Verdict::Shows;
      contradiction_ =
          "The test looked inconsistent: " + RowsText(newShows ? rows.size() : otherRows.size()) +
          " gave " + rule_.Describe() + " where " +
          RowsText(newShows ? otherRows.size() : rows.size()) + " holding them did not.";
      break;
    }
  }
}

}  // namespace glitchmill

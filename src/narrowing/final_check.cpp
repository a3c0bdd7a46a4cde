#include "narrowing/final_check.h"

#include "narrowing/known_verdicts.h"

namespace glitchmill {

FinalCheck::FinalCheck(SearchQuestion question, const RowSubset& found) {
  subsets_.push_back({found, true});
  if (question != SearchQuestion::SmallestSet) return;
  for (std::size_t i = 0; i < found.size(); ++i) {
    RowSubset without = found;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    subsets_.push_back({without, false});
  }
}

std::optional<RowSubset> FinalCheck::NextToStart() const {
  if (next_ >= subsets_.size()) return std::nullopt;
  return subsets_[next_].rows;
}

void FinalCheck::Record(std::uint64_t id, Verdict verdict, const OutcomeRule& rule) {
  const auto run = started_.find(id);
  if (run == started_.end()) return;
  ++done_;
  const Subset& expected = subsets_[run->second];
  const bool shows = verdict == Verdict::Shows;
  if (shows == expected.shows || !disagreement_.empty()) return;
  disagreement_ = expected.shows
                      ? "The test looked inconsistent: a re-run of the " +
                            RowsText(expected.rows.size()) + " found did not give " +
                            rule.Describe() + " again."
                      : "The test looked inconsistent: a re-run of the rows found with one left "
                        "out gave " +
                            rule.Describe() + ", which it did not the first time.";
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "narrowing/outcome_rule.h"
#include "narrowing/search_plan.h"

namespace glitchmill {

// The check of a search's answer, run a second time and never answered from what is known: the
// found set must give the outcome again and, for the smallest set, each of its rows left out must
// still not. A test that lies now and then disagrees with itself here.
class FinalCheck {
 public:
  FinalCheck(SearchQuestion question, const RowSubset& found);

  // The next subset to run, or none once every one has started.
  std::optional<RowSubset> NextToStart() const;
  // The run of the subset NextToStart() named has started, as run `id`.
  void Started(std::uint64_t id) { started_[id] = next_++; }
  bool Runs(std::uint64_t id) const { return started_.contains(id); }

  // The verdict of run `id`, one of this check's.
  void Record(std::uint64_t id, Verdict verdict, const OutcomeRule& rule);
  bool Done() const { return done_ == subsets_.size(); }
  // Why the test looks inconsistent after this check; empty while it agrees.
  const std::string& Disagreement() const { return disagreement_; }

 private:
  struct Subset {
    RowSubset rows;
    bool shows;  // the verdict it had the first time
  };

  std::vector<Subset> subsets_;
  std::map<std::uint64_t, std::size_t> started_;  // run id -> its place in subsets_
  std::size_t next_ = 0;
  std::size_t done_ = 0;
  std::string disagreement_;
};

}  // namespace glitchmill

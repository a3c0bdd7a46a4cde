#include "narrowing/search_plan.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <iterator>

namespace glitchmill {
namespace {

// `found` and the first `prefix` rows of `candidates`, in ascending order.
RowSubset UnionWithPrefix(const RowSubset& found, const RowSubset& candidates,
                          std::size_t prefix) {
  RowSubset subset;
  subset.reserve(found.size() + prefix);
  std::merge(found.begin(), found.end(), candidates.begin(),
             candidates.begin() + static_cast<std::ptrdiff_t>(prefix), std::back_inserter(subset));
  return subset;
}

class SmallestSetPlan final : public SearchPlan {
 public:
  explicit SmallestSetPlan(std::size_t rowCount) : rowCount_(rowCount) {
    candidates_.resize(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) candidates_[row] = row;
    high_ = rowCount;  // all rows show; no rows (the empty prefix) do not
    Settle();
  }

  std::unique_ptr<SearchPlan> Clone() const override {
    return std::make_unique<SmallestSetPlan>(*this);
  }

  std::optional<RowSubset> NextQuestion() const override {
    switch (phase_) {
      case Phase::Bisect:
        return UnionWithPrefix(found_, candidates_, Middle());
      case Phase::FoundAlone:
        return found_;
      case Phase::Confirm: {
        RowSubset without = found_;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(confirming_));
        return without;
      }
      case Phase::Done:
        return std::nullopt;
    }
    return std::nullopt;
  }

  void Answer(Verdict verdict) override {
    const bool shows = verdict == Verdict::Shows;
    switch (phase_) {
      case Phase::Bisect:
        (shows ? high_ : low_) = Middle();
        Settle();
        break;
      case Phase::FoundAlone:
        if (shows) {
          candidates_.clear();
          high_ = 0;
          StartConfirming();
        } else {
          low_ = 0;
          high_ = candidates_.size();
          phase_ = Phase::Bisect;
          Settle();
        }
        break;
      case Phase::Confirm:
        if (shows) {
          // The set does without this row: drop it, and confirm what is left from the start.
          found_.erase(found_.begin() + static_cast<std::ptrdiff_t>(confirming_));
          confirming_ = 0;
        } else {
          ++confirming_;
        }
        if (confirming_ >= found_.size()) phase_ = Phase::Done;
        break;
      case Phase::Done:
        break;
    }
  }

  RowSubset Found() const override { return UnionWithPrefix(found_, candidates_, high_); }

  std::vector<RowStanding> Standings() const override {
    std::vector<RowStanding> standings(rowCount_, RowStanding::RuledOut);
    for (std::size_t i = 0; i < high_; ++i) standings[candidates_[i]] = RowStanding::InQuestion;
    for (const std::size_t row : found_) standings[row] = RowStanding::Found;
    return standings;
  }

  std::size_t RowsInQuestion() const override { return high_; }

 private:
  enum class Phase { Bisect, FoundAlone, Confirm, Done };

  std::size_t Middle() const { return low_ + (high_ - low_) / 2; }

  // Once one row separates a prefix that does not show from one that does, that row is needed:
  // it joins the found set and the rows after it are ruled out.
  void Settle() {
    if (phase_ != Phase::Bisect || high_ - low_ > 1) return;
    const std::size_t needed = candidates_[high_ - 1];
    found_.insert(std::upper_bound(found_.begin(), found_.end(), needed), needed);
    candidates_.resize(high_ - 1);
    high_ = candidates_.size();
    low_ = 0;
    // With no rows left before it the found set is what showed; otherwise ask it alone.
    if (candidates_.empty()) {
      StartConfirming();
    } else {
      phase_ = Phase::FoundAlone;
    }
  }

  void StartConfirming() {
    confirming_ = 0;
    phase_ = Phase::Confirm;
  }

  std::size_t rowCount_;
  Phase phase_ = Phase::Bisect;
  RowSubset found_;       // ascending
  RowSubset candidates_;  // ascending; rows after them are ruled out
  std::size_t low_ = 0;   // found_ with this prefix of candidates_ does not show
  std::size_t high_ = 0;  // found_ with this prefix shows
  std::size_t confirming_ = 0;
};

class EachRowPlan final : public SearchPlan {
 public:
  explicit EachRowPlan(std::size_t rowCount) : rowCount_(rowCount) {
    // All rows show: their halves are asked, or the one row is found.
    Split({0, rowCount});
  }

  std::unique_ptr<SearchPlan> Clone() const override {
    return std::make_unique<EachRowPlan>(*this);
  }

  std::optional<RowSubset> NextQuestion() const override {
    if (pending_.empty()) return std::nullopt;
    RowSubset subset;
    for (std::size_t row = pending_.front().first; row < pending_.front().end; ++row)
      subset.push_back(row);
    return subset;
  }

  void Answer(Verdict verdict) override {
    if (pending_.empty()) return;
    const Range asked = pending_.front();
    pending_.pop_front();
    if (verdict == Verdict::Shows) Split(asked);
  }

  RowSubset Found() const override {
    RowSubset found = found_;
    std::sort(found.begin(), found.end());
    return found;
  }

  std::vector<RowStanding> Standings() const override {
    std::vector<RowStanding> standings(rowCount_, RowStanding::RuledOut);
    for (const Range& range : pending_) {
      for (std::size_t row = range.first; row < range.end; ++row)
        standings[row] = RowStanding::InQuestion;
    }
    for (const std::size_t row : found_) standings[row] = RowStanding::Found;
    return standings;
  }

  std::size_t RowsInQuestion() const override {
    std::size_t rows = 0;
    for (const Range& range : pending_) rows += range.end - range.first;
    return rows;
  }

 private:
  struct Range {
    std::size_t first;
    std::size_t end;
  };

  // A range that showed: a single row is found, a longer one has both halves asked in turn.
  void Split(const Range& range) {
    if (range.end - range.first == 1) {
      found_.push_back(range.first);
      return;
    }
    const std::size_t middle = range.first + (range.end - range.first) / 2;
    pending_.push_back({range.first, middle});
    pending_.push_back({middle, range.end});
  }

  std::size_t rowCount_;
  std::deque<Range> pending_;  // asked breadth first
  RowSubset found_;
};

}  // namespace

std::unique_ptr<SearchPlan> MakeSearchPlan(SearchQuestion question, std::size_t rowCount) {
  if (question == SearchQuestion::EachRow) return std::make_unique<EachRowPlan>(rowCount);
  return std::make_unique<SmallestSetPlan>(rowCount);
}

std::int64_t SearchRunBound(std::size_t rowCount, std::size_t found) {
  const auto halvings =
      rowCount <= 1 ? 0 : static_cast<std::int64_t>(std::bit_width(rowCount - 1));
  const auto k = static_cast<std::int64_t>(found);
  return 2 * k * halvings + k + 2;
}

}  // namespace glitchmill

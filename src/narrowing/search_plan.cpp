#include "narrowing/search_plan.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <iterator>
#include <random>

namespace glitchmill {
namespace {

// The most parts a round of the smallest-set search splits its open range into. More parts ask
// more questions a round than they save rounds: past four they would break the run bound.
constexpr std::size_t kMostParts = 4;
// Rows ruled out in groups that an EachRow search tries alone when there are more.
constexpr std::size_t kGroupCheckRows = 32;

// `found` and the first `prefix` rows of `candidates`, in ascending order.
RowSubset UnionWithPrefix(const RowSubset& found, const RowSubset& candidates, std::size_t prefix) {
  RowSubset subset;
  subset.reserve(found.size() + prefix);
  std::merge(found.begin(), found.end(), candidates.begin(),
             candidates.begin() + static_cast<std::ptrdiff_t>(prefix), std::back_inserter(subset));
  return subset;
}

class SmallestSetPlan final : public SearchPlan {
 public:
  explicit SmallestSetPlan(const SearchPlanShape& shape)
      : rowCount_(shape.RowCount),
        parts_(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, shape.Jobs)) + 1, 2,
                                       kMostParts)) {
    candidates_.resize(rowCount_);
    for (std::size_t row = 0; row < rowCount_; ++row) candidates_[row] = row;
    high_ = rowCount_;  // all rows show; no rows (the empty prefix) do not
    NewRound();
  }

  std::unique_ptr<SearchPlan> Clone() const override {
    return std::make_unique<SmallestSetPlan>(*this);
  }

  std::vector<RowSubset> NextQuestions(std::size_t most) const override {
    std::vector<RowSubset> questions;
    switch (phase_) {
      case Phase::Bisect:
        for (const std::size_t prefix : round_) {
          if (questions.size() < most && Open(prefix))
            questions.push_back(UnionWithPrefix(found_, candidates_, prefix));
        }
        break;
      case Phase::FoundAlone:
        questions.push_back(found_);
        break;
      case Phase::Confirm:
        for (std::size_t i = 0; i < found_.size() && questions.size() < most; ++i) {
          if (!needed_[i]) questions.push_back(Without(i));
        }
        break;
      case Phase::Done:
        break;
    }
    return questions;
  }

  void Answer(const RowSubset& subset, Verdict verdict) override {
    const bool shows = verdict == Verdict::Shows;
    switch (phase_) {
      case Phase::Bisect: {
        // A prefix question holds the found rows and that many candidates.
        if (subset.size() < found_.size()) return;
        const std::size_t prefix = subset.size() - found_.size();
        if (!Open(prefix) || std::find(round_.begin(), round_.end(), prefix) == round_.end())
          return;
        (shows ? high_ : low_) = prefix;
        if (std::none_of(round_.begin(), round_.end(), [&](std::size_t p) { return Open(p); }))
          NewRound();
        break;
      }
      case Phase::FoundAlone:
        if (subset != found_) return;
        if (shows) {
          candidates_.clear();
          high_ = 0;
          StartConfirming();
        } else {
          low_ = 0;
          high_ = candidates_.size();
          phase_ = Phase::Bisect;
          NewRound();
        }
        break;
      case Phase::Confirm: {
        if (subset.size() + 1 != found_.size()) return;
        // The row left out is where the two first differ.
        const std::size_t left =
            std::mismatch(subset.begin(), subset.end(), found_.begin()).second - found_.begin();
        if (needed_[left]) return;
        if (shows) {
          // The set does without this row: drop it, and confirm what is left from the start.
          found_.erase(found_.begin() + static_cast<std::ptrdiff_t>(left));
          StartConfirming();
        } else {
          needed_[left] = true;
        }
        if (std::all_of(needed_.begin(), needed_.end(), [](bool needed) { return needed; }))
          phase_ = Phase::Done;
        break;
      }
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

  // A found set rarely shows alone while rows remain before it, and a found row is rarely one to
  // leave out; a prefix is as likely either way.
  Verdict LikelierVerdict() const override { return Verdict::DoesNotShow; }

  // Any answer may change the questions after it.
  bool AsksLater(const RowSubset&) const override { return false; }

 private:
  enum class Phase { Bisect, FoundAlone, Confirm, Done };

  bool Open(std::size_t prefix) const { return low_ < prefix && prefix < high_; }

  RowSubset Without(std::size_t index) const {
    RowSubset without = found_;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(index));
    return without;
  }

  // The prefixes that split the open range into equal parts, or, once one row separates a prefix
  // that does not show from one that does, that row: it is needed, so it joins the found set and
  // the rows after it are ruled out.
  void NewRound() {
    round_.clear();
    if (high_ - low_ > 1) {
      for (std::size_t part = 1; part < parts_; ++part) {
        const std::size_t prefix = low_ + (high_ - low_) * part / parts_;
        if (Open(prefix) && (round_.empty() || round_.back() != prefix)) round_.push_back(prefix);
      }
      return;
    }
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
    needed_.assign(found_.size(), false);
    phase_ = found_.empty() ? Phase::Done : Phase::Confirm;
  }

  std::size_t rowCount_;
  std::size_t parts_;
  Phase phase_ = Phase::Bisect;
  RowSubset found_;                 // ascending
  RowSubset candidates_;            // ascending; rows after them are ruled out
  std::size_t low_ = 0;             // found_ with this prefix of candidates_ does not show
  std::size_t high_ = 0;            // found_ with this prefix shows
  std::vector<std::size_t> round_;  // the prefixes asked this round, ascending
  std::vector<bool> needed_;        // per found row: leaving it out was seen not to show
};

class EachRowPlan final : public SearchPlan {
 public:
  explicit EachRowPlan(const SearchPlanShape& shape)
      : rowCount_(shape.RowCount),
        seed_(shape.Seed),
        askedAlone_(shape.RowCount, false),
        inGroupRuledOut_(shape.RowCount, false) {
    // All rows show: their halves are asked, or the one row is found.
    Split({0, rowCount_});
  }

  std::unique_ptr<SearchPlan> Clone() const override {
    return std::make_unique<EachRowPlan>(*this);
  }

  std::vector<RowSubset> NextQuestions(std::size_t most) const override {
    std::vector<RowSubset> questions;
    for (std::size_t i = 0; i < pending_.size() && questions.size() < most; ++i) {
      RowSubset subset;
      for (std::size_t row = pending_[i].first; row < pending_[i].end; ++row) subset.push_back(row);
      questions.push_back(std::move(subset));
    }
    return questions;
  }

  void Answer(const RowSubset& subset, Verdict verdict) override {
    if (subset.empty()) return;
    const auto asked = Pending(subset);
    if (asked == pending_.end()) return;
    const Range range = *asked;
    pending_.erase(asked);
    const std::size_t size = range.end - range.first;
    if (verdict == Verdict::Shows) {
      if (size == 1) {
        found_.push_back(range.first);
        ++decided_;
        if (phase_ == Phase::GroupCheck) TryEveryRowRuledOutInAGroup();
      } else {
        Split(range);
      }
    } else {
      decided_ += size;
      if (size > 1) {
        for (std::size_t row = range.first; row < range.end; ++row) {
          groupRuledOut_.push_back(row);
          inGroupRuledOut_[row] = true;
        }
      }
    }
    if (phase_ == Phase::Groups && !switchedToSingles_ && SinglesCheaper()) AskTheRestAlone();
    if (pending_.empty() && phase_ == Phase::Groups) CheckTheGroups();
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

  bool GroupsHidRows() const override { return phase_ == Phase::EveryRowAlone; }

  // A group asked is half of one that showed: at least one of the two halves shows, and once one
  // has not, the other does.
  Verdict LikelierVerdict() const override { return Verdict::Shows; }

  // Every group waiting is asked, unless most rows turn out to give the outcome alone.
  bool AsksLater(const RowSubset& subset) const override {
    return !subset.empty() && Pending(subset) != pending_.end();
  }

 private:
  struct Range {
    std::size_t first;
    std::size_t end;
  };
  enum class Phase { Groups, GroupCheck, EveryRowAlone };

  std::deque<Range>::const_iterator Pending(const RowSubset& subset) const {
    return std::find_if(pending_.begin(), pending_.end(), [&](const Range& range) {
      return range.first == subset.front() && range.end == subset.back() + 1 &&
             range.end - range.first == subset.size();
    });
  }

  void AskAlone(std::size_t row, bool first = false) {
    askedAlone_[row] = true;
    if (first) {
      pending_.push_front({row, row + 1});
    } else {
      pending_.push_back({row, row + 1});
    }
  }

  // A range that showed: a single row is found, a longer one has both halves asked next (depth
  // first, so that rows are decided early and the share that gives the outcome alone is known).
  void Split(const Range& range) {
    if (range.end - range.first == 1) {
      found_.push_back(range.first);
      ++decided_;
      return;
    }
    const std::size_t middle = range.first + (range.end - range.first) / 2;
    for (const Range half : {Range{middle, range.end}, Range{range.first, middle}}) {
      if (half.end - half.first == 1) {
        AskAlone(half.first, true);
      } else {
        pending_.push_front(half);
      }
    }
  }

  // More than a third of the rows decided give the outcome alone: halving would cost about as
  // much a row as asking it. The rows decided first may be a dense cluster among sparse ones, so
  // the switch also waits until asking every open row alone costs no more than ⌈log2 n⌉ runs per
  // row found so far: a wrong switch then costs at most half the bound again.
  bool SinglesCheaper() const {
    if (3 * found_.size() <= decided_) return false;
    const auto halvings = static_cast<std::size_t>(std::bit_width(rowCount_ - 1));
    return RowsInQuestion() <= found_.size() * halvings;
  }

  // Most rows give the outcome alone: halving costs more than asking each row, so each is asked.
  void AskTheRestAlone() {
    switchedToSingles_ = true;
    const std::deque<Range> groups = std::move(pending_);
    pending_.clear();
    for (const Range& range : groups) {
      for (std::size_t row = range.first; row < range.end; ++row) AskAlone(row);
    }
  }

  // More rows never taking the outcome away is what lets a group that does not show rule out its
  // rows. Some of those rows are tried alone to see that it held.
  void CheckTheGroups() {
    phase_ = Phase::GroupCheck;
    std::vector<std::size_t> rows = groupRuledOut_;
    if (rows.size() > kGroupCheckRows) {
      // The first kGroupCheckRows places of a shuffle: a fair draw, the same for the same seed.
      std::mt19937_64 draw(seed_);
      for (std::size_t i = 0; i < kGroupCheckRows; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, rows.size() - 1);
        std::swap(rows[i], rows[pick(draw)]);
      }
      rows.resize(kGroupCheckRows);
      std::sort(rows.begin(), rows.end());
    }
    for (const std::size_t row : rows) AskAlone(row);
  }

  // A row ruled out in a group gave the outcome alone: none of the group verdicts can be trusted.
  void TryEveryRowRuledOutInAGroup() {
    phase_ = Phase::EveryRowAlone;
    for (std::size_t row = 0; row < rowCount_; ++row) {
      if (inGroupRuledOut_[row] && !askedAlone_[row]) AskAlone(row);
    }
  }

  std::size_t rowCount_;
  std::uint64_t seed_;
  Phase phase_ = Phase::Groups;
  std::deque<Range> pending_;  // asked in this order
  RowSubset found_;
  std::size_t decided_ = 0;  // rows found or ruled out
  bool switchedToSingles_ = false;
  std::vector<std::size_t> groupRuledOut_;
  std::vector<bool> askedAlone_;
  std::vector<bool> inGroupRuledOut_;
};

}  // namespace

std::unique_ptr<SearchPlan> MakeSearchPlan(SearchQuestion question, const SearchPlanShape& shape) {
  if (question == SearchQuestion::EachRow) return std::make_unique<EachRowPlan>(shape);
  return std::make_unique<SmallestSetPlan>(shape);
}

std::int64_t SearchRunBound(SearchQuestion question, std::size_t rowCount, std::size_t found) {
  const auto halvings = rowCount <= 1 ? 0 : static_cast<std::int64_t>(std::bit_width(rowCount - 1));
  const auto k = static_cast<std::int64_t>(found);
  const std::int64_t groupCheck =
      static_cast<std::int64_t>(std::min(kGroupCheckRows, rowCount - std::min(rowCount, found)));
  return 2 * k * halvings + k + 2 + (question == SearchQuestion::SmallestSet ? k : groupCheck);
}

}  // namespace glitchmill

#include "narrowing/row_search.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "narrowing/parallel_trials.h"

namespace glitchmill {
namespace {

std::string RowsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " row" : " rows");
}

class RowSearch {
 public:
  RowSearch(std::size_t rowCount, OutcomeRule rule, const RowSearchOptions& options,
            const TrialFunction& trial,
            const std::function<void(const RowSearchProgress&)>& progress,
            const CancelFlag* cancel)
      : rowCount_(rowCount),
        rule_(std::move(rule)),
        jobs_(static_cast<std::size_t>(std::max(1, options.Jobs))),
        maxRuns_(options.MaxRuns > 0 ? options.MaxRuns
                                     : 4 * static_cast<std::int64_t>(rowCount)),
        trial_(trial),
        progress_(progress),
        cancel_(cancel),
        plan_(MakeSearchPlan(options.Question, rowCount)) {
    for (std::size_t row = 0; row < rowCount; ++row) allRows_.push_back(row);
  }

  RowSearchResult Run() {
    ParallelTrials trials(trial_, cancel_);
    for (;;) {
      if (cancel_ != nullptr && cancel_->Raised()) {
        return End(RowSearchEnding::Cancelled,
                   "The search was cancelled after " + std::to_string(runsMade_) +
                       " test runs; the rows found so far are not final.");
      }
      if (auto ending = Advance()) return End(*ending, message_);
      if (PlanDone()) {
        // Nothing ahead is needed any more; the found rows run once more to confirm them.
        trials.ForEachLiveRun([&](std::uint64_t id, const RowSubset&) {
          if (id != rerunId_) trials.Cancel(id);
        });
        if (!rerunId_) rerunId_ = StartRun(trials, plan_->Found());
      } else {
        // The runs to have going: the question the search needs now and the likeliest next
        // ones. A run that fell out of them is ended, so the one needed now never waits.
        const std::vector<RowSubset> wanted = Wanted(jobs_);
        std::vector<std::uint64_t> unwanted;
        trials.ForEachLiveRun([&](std::uint64_t id, const RowSubset& rows) {
          if (std::find(wanted.begin(), wanted.end(), rows) == wanted.end())
            unwanted.push_back(id);
        });
        for (const std::uint64_t id : unwanted) trials.Cancel(id);
        for (const RowSubset& rows : wanted) {
          if (trials.LiveRuns() >= jobs_ || runsMade_ >= maxRuns_) break;
          if (!trials.Runs(rows)) StartRun(trials, rows);
        }
      }
      if (trials.Running() == 0) {
        return End(RowSearchEnding::OutOfRuns,
                   "The search stopped after " + std::to_string(runsMade_) +
                       " test runs, the most it may make; the rows found so far are not final.");
      }
      std::optional<ParallelTrials::Finished> finished = trials.WaitForOne();
      if (!finished || finished->Cancelled) continue;
      if (!finished->Outcome) return End(RowSearchEnding::RunFailed, finished->Failure);
      Record(*finished);
      Advance();
      Report();
    }
  }

 private:
  struct Known {
    TrialOutcome outcome;
    bool used = false;
    bool checked = false;  // compared with the others for contradictions
  };

  std::uint64_t StartRun(ParallelTrials& trials, const RowSubset& rows) {
    ++runsMade_;
    return trials.Start(rows);
  }

  bool CanClassify() const { return rule_.kind() != OutcomeRule::Kind::Same || referenceSet_; }
  Verdict Classify(const Known& known) const { return rule_.Classify(known.outcome); }
  bool PlanDone() const { return startChecked_ && !plan_->NextQuestion(); }

  void Use(Known& known) {
    if (!known.used) ++runsUsed_;
    known.used = true;
  }

  // Takes every verdict the search can use now. Returns how the search ends once it has.
  std::optional<RowSearchEnding> Advance() {
    if (!startChecked_) {
      const auto all = known_.find(allRows_);
      if (all == known_.end()) return std::nullopt;
      if (!referenceSet_) {
        rule_.SetReference(all->second.outcome);
        referenceSet_ = true;
      }
      Use(all->second);
      if (Classify(all->second) != Verdict::Shows) {
        message_ = "With all " + RowsText(rowCount_) + " the test program " +
                   DescribeOutcome(all->second.outcome) + ", not " + rule_.Describe() + ".";
        return RowSearchEnding::AllRowsDoNotShow;
      }
      const auto none = known_.find(RowSubset{});
      if (none == known_.end()) return std::nullopt;
      Use(none->second);
      if (Classify(none->second) != Verdict::DoesNotShow) {
        message_ = "Without any row the test program also " +
                   DescribeOutcome(none->second.outcome) +
                   ": the test cannot tell which rows matter.";
        return RowSearchEnding::NoRowsAlsoShow;
      }
      startChecked_ = true;
      CheckConsistency();
    }
    while (const std::optional<RowSubset> question = plan_->NextQuestion()) {
      const auto known = known_.find(*question);
      if (known == known_.end()) return std::nullopt;
      Use(known->second);
      plan_->Answer(Classify(known->second));
    }
    if (plan_->Found().empty() || rerunDone_) return RowSearchEnding::Finished;
    return std::nullopt;
  }

  void Record(const ParallelTrials::Finished& finished) {
    if (rerunId_ && finished.Id == *rerunId_) {
      rerunDone_ = true;
      ++runsUsed_;
      if (rule_.Classify(*finished.Outcome) != Verdict::Shows && inconsistency_.empty()) {
        inconsistency_ = "The test looked inconsistent: a re-run of the " +
                         RowsText(finished.Rows.size()) + " found did not give " +
                         rule_.Describe() + " again.";
      }
      return;
    }
    known_.try_emplace(finished.Rows, Known{*finished.Outcome});
    CheckConsistency();
  }

  // A subset that shows where a set holding it did not contradicts a test on which more rows
  // never take the outcome away. The first contradiction is kept for the user.
  void CheckConsistency() {
    if (!CanClassify()) return;
    for (auto& [rows, known] : known_) {
      if (known.checked) continue;
      known.checked = true;
      const Verdict verdict = Classify(known);
      if (verdict == Verdict::Undecided || !inconsistency_.empty()) continue;
      for (const auto& [otherRows, other] : known_) {
        if (!other.checked || &other == &known) continue;
        const Verdict otherVerdict = Classify(other);
        const bool contradicts =
            (verdict == Verdict::Shows && otherVerdict == Verdict::DoesNotShow &&
             rows.size() <= otherRows.size() &&
             std::includes(otherRows.begin(), otherRows.end(), rows.begin(), rows.end())) ||
            (verdict == Verdict::DoesNotShow && otherVerdict == Verdict::Shows &&
             otherRows.size() <= rows.size() &&
             std::includes(rows.begin(), rows.end(), otherRows.begin(), otherRows.end()));
        if (!contradicts) continue;
        const bool newShows = verdict == Verdict::Shows;
        inconsistency_ = "The test looked inconsistent: " +
                         RowsText(newShows ? rows.size() : otherRows.size()) + " gave " +
                         rule_.Describe() + " where " +
                         RowsText(newShows ? otherRows.size() : rows.size()) +
                         " holding them did not.";
        break;
      }
    }
  }

  // The questions to run now: the one the search needs, then those it would need next under
  // either verdict, breadth first, up to `limit`.
  std::vector<RowSubset> Wanted(std::size_t limit) const {
    std::vector<RowSubset> wanted;
    const auto add = [&](const RowSubset& rows) {
      if (!known_.contains(rows) && std::find(wanted.begin(), wanted.end(), rows) == wanted.end())
        wanted.push_back(rows);
    };
    if (!startChecked_) {
      add(allRows_);
      add(RowSubset{});
    }
    std::deque<std::unique_ptr<SearchPlan>> frontier;
    frontier.push_back(plan_->Clone());
    for (std::size_t explored = 0;
         !frontier.empty() && wanted.size() < limit && explored < 16 * limit; ++explored) {
      std::unique_ptr<SearchPlan> plan = std::move(frontier.front());
      frontier.pop_front();
      const std::optional<RowSubset> question = plan->NextQuestion();
      if (!question) continue;
      const auto known = known_.find(*question);
      if (known != known_.end() && CanClassify()) {
        plan->Answer(Classify(known->second));
        frontier.push_back(std::move(plan));
        continue;
      }
      add(*question);
      std::unique_ptr<SearchPlan> shows = plan->Clone();
      shows->Answer(Verdict::Shows);
      plan->Answer(Verdict::DoesNotShow);
      frontier.push_back(std::move(shows));
      frontier.push_back(std::move(plan));
    }
    if (wanted.size() > limit) wanted.resize(limit);
    return wanted;
  }

  RowSubset BestSoFar() const { return startChecked_ ? plan_->Found() : allRows_; }

  std::vector<RowStanding> Standings() const {
    if (!startChecked_) return std::vector<RowStanding>(rowCount_, RowStanding::InQuestion);
    return plan_->Standings();
  }

  void Report() const {
    if (!progress_) return;
    RowSearchProgress progress;
    progress.RunsUsed = runsUsed_;
    progress.RunsMade = runsMade_;
    progress.Bound = SearchRunBound(rowCount_, std::max<std::size_t>(1, BestSoFar().size()));
    progress.RowsInQuestion = startChecked_ ? plan_->RowsInQuestion() : rowCount_;
    progress.Standings = Standings();
    progress_(progress);
  }

  RowSearchResult End(RowSearchEnding ending, std::string message) const {
    RowSearchResult result;
    result.Ending = ending;
    result.Found = BestSoFar();
    result.Standings = Standings();
    result.RunsUsed = runsUsed_;
    result.RunsMade = runsMade_;
    result.Bound = SearchRunBound(rowCount_, result.Found.size());
    if (ending != RowSearchEnding::Finished) result.Message = std::move(message);
    result.Inconsistency = inconsistency_;
    return result;
  }

  std::size_t rowCount_;
  OutcomeRule rule_;
  std::size_t jobs_;
  std::int64_t maxRuns_;
  const TrialFunction& trial_;
  const std::function<void(const RowSearchProgress&)>& progress_;
  const CancelFlag* cancel_;
  std::unique_ptr<SearchPlan> plan_;
  RowSubset allRows_;

  std::map<RowSubset, Known> known_;
  bool referenceSet_ = false;
  bool startChecked_ = false;
  std::optional<std::uint64_t> rerunId_;
  bool rerunDone_ = false;
  std::int64_t runsUsed_ = 0;
  std::int64_t runsMade_ = 0;
  std::string message_;
  std::string inconsistency_;
};

}  // namespace

RowSearchResult SearchRows(std::size_t rowCount, OutcomeRule rule, const RowSearchOptions& options,
                           const TrialFunction& trial,
                           const std::function<void(const RowSearchProgress&)>& progress,
                           const CancelFlag* cancel) {
  return RowSearch(rowCount, std::move(rule), options, trial, progress, cancel).Run();
}

}  // namespace glitchmill

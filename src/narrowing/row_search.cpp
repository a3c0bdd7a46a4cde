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
            const std::function<void(const RowSearchProgress&)>& progress, const CancelFlag* cancel)
      : rowCount_(rowCount),
        rule_(std::move(rule)),
        jobs_(static_cast<std::size_t>(std::max(1, options.Jobs))),
        maxRuns_(options.MaxRuns > 0 ? options.MaxRuns : 4 * static_cast<std::int64_t>(rowCount)),
        trial_(trial),
        progress_(progress),
        cancel_(cancel),
        question_(options.Question),
        plan_(MakeSearchPlan(options.Question, {rowCount, options.Jobs, options.Seed})) {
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
        // Nothing ahead is needed any more; the final check runs once more.
        if (checks_.empty()) checks_ = FinalChecks();
        trials.ForEachLiveRun([&](std::uint64_t id, const RowSubset&) {
          if (!checkIds_.contains(id)) trials.Cancel(id);
        });
        while (checksStarted_ < checks_.size() && trials.LiveRuns() < jobs_) {
          checkIds_[StartRun(trials, checks_[checksStarted_].rows)] = checksStarted_;
          ++checksStarted_;
        }
      } else {
        // The runs to have going: the questions the search needs now and the likeliest next
        // ones. A run that fell out of them is ended, so that the ones needed now never wait
        // for a guess, unless the search asks it later anyway.
        const std::vector<RowSubset> wanted = Wanted(jobs_);
        std::vector<std::uint64_t> unwanted;
        trials.ForEachLiveRun([&](std::uint64_t id, const RowSubset& rows) {
          if (std::find(wanted.begin(), wanted.end(), rows) == wanted.end() &&
              !(startChecked_ && plan_->AsksLater(rows))) {
            unwanted.push_back(id);
          }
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

  // A subset of the final check, with the verdict it had the first time.
  struct FinalCheck {
    RowSubset rows;
    bool shows;
  };

  // The found set must show again; for the smallest set each of its rows left out must not.
  std::vector<FinalCheck> FinalChecks() const {
    const RowSubset found = plan_->Found();
    std::vector<FinalCheck> checks{{found, true}};
    if (question_ == SearchQuestion::SmallestSet) {
      for (std::size_t i = 0; i < found.size(); ++i) {
        RowSubset without = found;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        checks.push_back({without, false});
      }
    }
    return checks;
  }

  std::uint64_t StartRun(ParallelTrials& trials, const RowSubset& rows) {
    ++runsMade_;
    return trials.Start(rows);
  }

  bool CanClassify() const { return rule_.kind() != OutcomeRule::Kind::Same || referenceSet_; }
  Verdict Classify(const Known& known) const { return rule_.Classify(known.outcome); }
  bool PlanDone() const { return startChecked_ && plan_->NextQuestions(1).empty(); }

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
    for (;;) {
      const std::vector<RowSubset> questions = plan_->NextQuestions(jobs_);
      if (questions.empty()) break;
      const auto answered =
          std::find_if(questions.begin(), questions.end(),
                       [&](const RowSubset& rows) { return known_.contains(rows); });
      if (answered == questions.end()) return std::nullopt;
      Known& known = known_.at(*answered);
      Use(known);
      plan_->Answer(*answered, Classify(known));
    }
    if (plan_->Found().empty() || (!checks_.empty() && checksDone_ == checks_.size()))
      return RowSearchEnding::Finished;
    return std::nullopt;
  }

  void Record(const ParallelTrials::Finished& finished) {
    if (const auto check = checkIds_.find(finished.Id); check != checkIds_.end()) {
      ++checksDone_;
      ++runsUsed_;
      const FinalCheck& expected = checks_[check->second];
      const bool shows = rule_.Classify(*finished.Outcome) == Verdict::Shows;
      if (shows != expected.shows && inconsistency_.empty()) {
        inconsistency_ =
            expected.shows
                ? "The test looked inconsistent: a re-run of the " +
                      RowsText(finished.Rows.size()) + " found did not give " + rule_.Describe() +
                      " again."
                : "The test looked inconsistent: a re-run of the rows found with one left out "
                  "gave " +
                      rule_.Describe() + ", which it did not the first time.";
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
        inconsistency_ =
            "The test looked inconsistent: " + RowsText(newShows ? rows.size() : otherRows.size()) +
            " gave " + rule_.Describe() + " where " +
            RowsText(newShows ? otherRows.size() : rows.size()) + " holding them did not.";
        break;
      }
    }
  }

  // The questions to run now: those the search needs, then those it would need next under
  // either verdict of its first open question (the likelier verdict first), breadth first, up to
  // `limit`.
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
      const std::vector<RowSubset> questions = plan->NextQuestions(limit);
      if (questions.empty()) continue;
      if (CanClassify()) {
        const auto answered =
            std::find_if(questions.begin(), questions.end(),
                         [&](const RowSubset& rows) { return known_.contains(rows); });
        if (answered != questions.end()) {
          plan->Answer(*answered, Classify(known_.at(*answered)));
          frontier.push_back(std::move(plan));
          continue;
        }
      }
      for (const RowSubset& rows : questions) add(rows);
      const Verdict likelier = plan->LikelierVerdict();
      std::unique_ptr<SearchPlan> likely = plan->Clone();
      likely->Answer(questions.front(), likelier);
      plan->Answer(questions.front(),
                   likelier == Verdict::Shows ? Verdict::DoesNotShow : Verdict::Shows);
      frontier.push_back(std::move(likely));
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
    progress.Bound =
        SearchRunBound(question_, rowCount_, std::max<std::size_t>(1, BestSoFar().size()));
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
    result.Bound = SearchRunBound(question_, rowCount_, result.Found.size());
    if (ending != RowSearchEnding::Finished) result.Message = std::move(message);
    result.Inconsistency = inconsistency_;
    result.GroupsHidRows = startChecked_ && plan_->GroupsHidRows();
    return result;
  }

  std::size_t rowCount_;
  OutcomeRule rule_;
  std::size_t jobs_;
  std::int64_t maxRuns_;
  const TrialFunction& trial_;
  const std::function<void(const RowSearchProgress&)>& progress_;
  const CancelFlag* cancel_;
  SearchQuestion question_;
  std::unique_ptr<SearchPlan> plan_;
  RowSubset allRows_;

  std::map<RowSubset, Known> known_;
  bool referenceSet_ = false;
  bool startChecked_ = false;
  std::vector<FinalCheck> checks_;
  std::map<std::uint64_t, std::size_t> checkIds_;  // run id -> its place in checks_
  std::size_t checksStarted_ = 0;
  std::size_t checksDone_ = 0;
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

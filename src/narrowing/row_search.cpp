#include "narrowing/row_search.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "narrowing/final_check.h"
#include "narrowing/known_verdicts.h"
#include "narrowing/parallel_trials.h"

namespace glitchmill {
namespace {

// How a search ends, with what the user is told.
struct SearchEnd {
  RowSearchEnding ending;
  std::string message;
};

// One search: the plan's questions run (in parallel, ahead where jobs are left), their verdicts
// kept and checked for contradictions, then the final check run again.
class RowSearch {
 public:
  RowSearch(std::size_t rowCount, OutcomeRule rule, const RowSearchOptions& options,
            const TrialFunction& trial,
            const std::function<void(const RowSearchProgress&)>& progress, const CancelFlag* cancel)
      : rowCount_(rowCount),
        jobs_(static_cast<std::size_t>(std::max(1, options.Jobs))),
        maxRuns_(options.MaxRuns > 0 ? options.MaxRuns : 4 * static_cast<std::int64_t>(rowCount)),
        trial_(trial),
        progress_(progress),
        cancel_(cancel),
        question_(options.Question),
        plan_(MakeSearchPlan(options.Question, {rowCount, options.Jobs, options.Seed})),
        known_(std::move(rule)) {
    for (std::size_t row = 0; row < rowCount; ++row) allRows_.push_back(row);
  }

  RowSearchResult Run() {
    ParallelTrials trials(trial_, cancel_);
    bool recorded = false;
    for (;;) {
      if (cancel_ != nullptr && cancel_->Raised()) {
        return End({RowSearchEnding::Cancelled,
                    "The search was cancelled after " + std::to_string(runsMade_) +
                        " test runs; the rows found so far are not final."});
      }
      if (std::optional<SearchEnd> end = Advance()) return End(*end);
      if (recorded) Report();
      recorded = false;
      if (PlanDone()) {
        RunFinalCheck(trials);
      } else {
        RunWanted(trials);
      }
      if (trials.Running() == 0) {
        return End({RowSearchEnding::OutOfRuns,
                    "The search stopped after " + std::to_string(runsMade_) +
                        " test runs, the most it may make; the rows found so far are not final."});
      }
      std::optional<ParallelTrials::Finished> finished = trials.WaitForOne();
      if (!finished || finished->Cancelled) continue;
      if (!finished->Outcome) return End({RowSearchEnding::RunFailed, finished->Failure});
      if (finalCheck_ && finalCheck_->Runs(finished->Id)) {
        ++runsUsed_;
        finalCheck_->Record(finished->Id, known_.Rule().Classify(*finished->Outcome),
                            known_.Rule());
      } else {
        known_.Record(finished->Rows, *finished->Outcome);
      }
      recorded = true;
    }
  }

 private:
  std::uint64_t StartRun(ParallelTrials& trials, const RowSubset& rows) {
    ++runsMade_;
    return trials.Start(rows);
  }

  bool PlanDone() const { return startChecked_ && plan_->NextQuestions(1).empty(); }

  void Use(const RowSubset& rows) {
    if (known_.Use(rows)) ++runsUsed_;
  }

  // Takes every verdict the search can use now; how the search ends, once it does.
  std::optional<SearchEnd> Advance() {
    if (!startChecked_) {
      const TrialOutcome* all = known_.OutcomeOf(allRows_);
      if (all == nullptr) return std::nullopt;
      known_.SetReference(*all);
      Use(allRows_);
      if (known_.VerdictOf(allRows_) != Verdict::Shows) {
        return SearchEnd{RowSearchEnding::AllRowsDoNotShow,
                         "With all " + RowsText(rowCount_) + " the test program " +
                             DescribeOutcome(*all) + ", not " + known_.Rule().Describe() + "."};
      }
      const TrialOutcome* none = known_.OutcomeOf(RowSubset{});
      if (none == nullptr) return std::nullopt;
      Use(RowSubset{});
      if (known_.VerdictOf(RowSubset{}) != Verdict::DoesNotShow) {
        return SearchEnd{RowSearchEnding::NoRowsAlsoShow,
                         "Without any row the test program also " + DescribeOutcome(*none) +
                             ": the test cannot tell which rows matter."};
      }
      startChecked_ = true;
    }
    for (;;) {
      const std::vector<RowSubset> questions = plan_->NextQuestions(jobs_);
      if (questions.empty()) break;
      const auto answered =
          std::find_if(questions.begin(), questions.end(),
                       [&](const RowSubset& rows) { return known_.Contains(rows); });
      if (answered == questions.end()) return std::nullopt;
      Use(*answered);
      plan_->Answer(*answered, *known_.VerdictOf(*answered));
    }
    if (plan_->Found().empty() || (finalCheck_ && finalCheck_->Done()))
      return SearchEnd{RowSearchEnding::Finished, {}};
    return std::nullopt;
  }

  // Nothing ahead is needed any more: the runs going are ended, the final check run again.
  void RunFinalCheck(ParallelTrials& trials) {
    if (!finalCheck_) finalCheck_.emplace(question_, plan_->Found());
    trials.ForEachLiveRun([&](std::uint64_t id, const RowSubset&) {
      if (!finalCheck_->Runs(id)) trials.Cancel(id);
    });
    while (trials.LiveRuns() < jobs_) {
      const std::optional<RowSubset> rows = finalCheck_->NextToStart();
      if (!rows) break;
      finalCheck_->Started(StartRun(trials, *rows));
    }
  }

  // The runs to have going: the questions the search needs now and the likeliest next ones. A
  // run that fell out of them is ended, so that the ones needed now never wait for a guess,
  // unless the search asks it later anyway.
  void RunWanted(ParallelTrials& trials) {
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

  // The questions to run now: those the search needs, then those it would need next under
  // either verdict of its first open question (the likelier verdict first), breadth first, up to
  // `limit`.
  std::vector<RowSubset> Wanted(std::size_t limit) const {
    std::vector<RowSubset> wanted;
    const auto add = [&](const RowSubset& rows) {
      if (!known_.Contains(rows) && std::find(wanted.begin(), wanted.end(), rows) == wanted.end())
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
      const auto answered =
          std::find_if(questions.begin(), questions.end(),
                       [&](const RowSubset& rows) { return known_.VerdictOf(rows).has_value(); });
      if (answered != questions.end()) {
        plan->Answer(*answered, *known_.VerdictOf(*answered));
        frontier.push_back(std::move(plan));
        continue;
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

  RowSearchResult End(SearchEnd end) const {
    RowSearchResult result;
    result.Ending = end.ending;
    result.Found = BestSoFar();
    result.Standings = Standings();
    result.RunsUsed = runsUsed_;
    result.RunsMade = runsMade_;
    result.Bound = SearchRunBound(question_, rowCount_, result.Found.size());
    result.Message = std::move(end.message);
    result.Inconsistency = known_.Contradiction();
    if (result.Inconsistency.empty() && finalCheck_)
      result.Inconsistency = finalCheck_->Disagreement();
    result.GroupsHidRows = startChecked_ && plan_->GroupsHidRows();
    return result;
  }

  std::size_t rowCount_;
  std::size_t jobs_;
  std::int64_t maxRuns_;
  const TrialFunction& trial_;
  const std::function<void(const RowSearchProgress&)>& progress_;
  const CancelFlag* cancel_;
  SearchQuestion question_;
  std::unique_ptr<SearchPlan> plan_;
  RowSubset allRows_;

  KnownVerdicts known_;
  bool startChecked_ = false;
  std::optional<FinalCheck> finalCheck_;
  std::int64_t runsUsed_ = 0;
  std::int64_t runsMade_ = 0;
};

}  // namespace

RowSearchResult SearchRows(std::size_t rowCount, OutcomeRule rule, const RowSearchOptions& options,
                           const TrialFunction& trial,
                           const std::function<void(const RowSearchProgress&)>& progress,
                           const CancelFlag* cancel) {
  return RowSearch(rowCount, std::move(rule), options, trial, progress, cancel).Run();
}

}  // namespace glitchmill

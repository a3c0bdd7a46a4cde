#include "narrowing/parallel_trials.h"

#include "common/failure.h"

namespace glitchmill {

ParallelTrials::ParallelTrials(const TrialFunction& trial, const CancelFlag* stop)
    : trial_(trial), stop_(stop), wakeOnStop_(stop, [this] {
        { const std::lock_guard lock(mutex_); }
        finishedSignal_.notify_all();
      }) {}

ParallelTrials::~ParallelTrials() {
  CancelAll();
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  jobSignal_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::uint64_t ParallelTrials::Start(const RowSubset& rows) {
  const std::uint64_t id = nextId_++;
  Run& run = runs_[id];
  run.rows = rows;
  run.cancel = std::make_unique<CancelFlag>();
  bool addThread = false;
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({id, rows, run.cancel.get()});
    // Every job waiting has a free thread to take it, or gets a new one.
    addThread = jobs_.size() > idle_;
  }
  if (addThread) {
    threads_.emplace_back([this] { Work(); });
  } else {
    jobSignal_.notify_one();
  }
  return id;
}

void ParallelTrials::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    jobSignal_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    --idle_;
    if (jobs_.empty()) return;  // closing, nothing left to run
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    Finished finished;
    finished.Id = job.Id;
    finished.Rows = job.Rows;
    try {
      finished.Outcome = trial_(job.Rows, *job.Cancel);
    } catch (const Failure& failure) {
      finished.Failure = failure.Message();
    } catch (...) {
      finished.Failure = CurrentExceptionAsFailure().Message();
    }
    Post(std::move(finished));
    lock.lock();
  }
}

void ParallelTrials::Cancel(std::uint64_t id) {
  const auto run = runs_.find(id);
  if (run != runs_.end()) run->second.cancel->Raise();
}

void ParallelTrials::CancelAll() {
  for (auto& [id, run] : runs_) run.cancel->Raise();
}

std::size_t ParallelTrials::LiveRuns() const {
  std::size_t live = 0;
  for (const auto& [id, run] : runs_) live += run.cancel->Raised() ? 0 : 1;
  return live;
}

bool ParallelTrials::Runs(const RowSubset& rows) const {
  for (const auto& [id, run] : runs_)
    if (!run.cancel->Raised() && run.rows == rows) return true;
  return false;
}

void ParallelTrials::Post(Finished finished) {
  {
    const std::lock_guard lock(mutex_);
    finished_.push_back(std::move(finished));
  }
  finishedSignal_.notify_one();
}

std::optional<ParallelTrials::Finished> ParallelTrials::WaitForOne() {
  std::unique_lock lock(mutex_);
  finishedSignal_.wait(
      lock, [this] { return !finished_.empty() || (stop_ != nullptr && stop_->Raised()); });
  if (finished_.empty()) return std::nullopt;
  Finished finished = std::move(finished_.front());
  finished_.pop_front();
  lock.unlock();
  const auto run = runs_.find(finished.Id);
  finished.Cancelled = run->second.cancel->Raised();
  runs_.erase(run);
  return finished;
}

}  // namespace glitchmill

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "narrowing/row_search.h"

namespace glitchmill {

// Test runs going on at once, each on a thread of its own, and the ones that finished, in the
// order they finished. The threads are kept for the next runs: a search makes thousands of runs,
// and starting a thread for each costs more than the handoff. A run is never kept waiting for a
// thread (one is added while none is free), and it runs wholly on the thread that took it (a
// traced run's tracer is that thread). Every run has ended and every thread is gone when this
// goes.
class ParallelTrials {
 public:
  struct Finished {
    std::uint64_t Id = 0;
    RowSubset Rows;
    bool Cancelled = false;  // Cancel() was called for it: what it gave is of no use
    std::optional<TrialOutcome> Outcome;
    std::string Failure;  // the run could not be made; Outcome is empty
  };

  // `stop` (may be null), once raised, wakes WaitForOne; the runs go on until cancelled.
  ParallelTrials(const TrialFunction& trial, const CancelFlag* stop);
  ~ParallelTrials();
  ParallelTrials(const ParallelTrials&) = delete;
  ParallelTrials& operator=(const ParallelTrials&) = delete;

  std::uint64_t Start(const RowSubset& rows);
  void Cancel(std::uint64_t id);
  void CancelAll();

  // Runs started and not yet handed out by WaitForOne, cancelled ones included.
  std::size_t Running() const { return runs_.size(); }
  // Runs started and not cancelled: a cancelled run is ending and holds no place.
  std::size_t LiveRuns() const;
  // Whether a run of `rows` that was not cancelled is going on.
  bool Runs(const RowSubset& rows) const;
  template <typename Visit>
  void ForEachLiveRun(Visit&& visit) const {
    for (const auto& [id, run] : runs_)
      if (!run.cancel->Raised()) visit(id, run.rows);
  }

  // The next run that finished, waiting for one; none when `stop` was raised first.
  std::optional<Finished> WaitForOne();

 private:
  struct Run {
    RowSubset rows;
    std::unique_ptr<CancelFlag> cancel;
  };
  struct Job {
    std::uint64_t Id = 0;
    RowSubset Rows;
    const CancelFlag* Cancel = nullptr;
  };

  void Work();
  void Post(Finished finished);

  const TrialFunction& trial_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, Run> runs_;  // touched by the owner's thread only
  std::mutex mutex_;  // guards what follows
  std::condition_variable finishedSignal_;
  std::deque<Finished> finished_;
  std::condition_variable jobSignal_;
  std::deque<Job> jobs_;
  std::size_t idle_ = 0;  // threads waiting for a job
  bool closing_ = false;
  std::vector<std::thread> threads_;  // touched by the owner's thread only
  const CancelFlag* stop_;
  CancelFlag::Watch wakeOnStop_;
};

}  // namespace glitchmill

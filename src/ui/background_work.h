#pragma once

#include <QObject>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/cancel_flag.h"

namespace glitchmill::ui {

// Long work beside a dialog: one piece of work at a time on a thread of its own, with a cancel
// flag it watches. What the work says while it goes (Post, Ask) and what it gives back (Start's
// `done`) reach the owner on the owner's thread as queued calls, in the order they were made;
// `done` comes once the thread has ended, so Running() is false in it and the owner may start
// again from it. Nothing of the work outlives the owner: the owner's destructor calls
// CancelAndWait (and so does this one's). The work must not throw: it hands its failures back
// in its result.
class BackgroundWork {
 public:
  explicit BackgroundWork(QObject* owner) : owner_(owner) {}
  ~BackgroundWork() { CancelAndWait(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Starts `work` (Result(const CancelFlag&)) unless work is running; `done` (void(Result)) gets
  // what it returned, on the owner's thread.
  template <typename Work, typename Done>
  void Start(Work work, Done done) {
    using Result = std::invoke_result_t<Work&, const CancelFlag&>;
    if (Running()) return;
    cancel_ = std::make_unique<CancelFlag>();
    auto result = std::make_shared<std::optional<Result>>();
    thread_.reset(QThread::create(
        [work = std::move(work), result, cancel = cancel_.get()]() mutable {
          result->emplace(work(*cancel));
        }));
    const std::uint64_t start = ++starts_;
    // QThread's own signal of its end, heard on the owner's thread, hands the result back.
    QObject::connect(thread_.get(), &QThread::finished, owner_,
                     [this, start, result, done = std::move(done)]() mutable {
                       // A work waited for by CancelAndWait hands nothing back.
                       if (start != starts_ || !thread_) return;
                       thread_->wait();
                       thread_.reset();
                       done(std::move(**result));
                     });
    thread_->start();
  }

  bool Running() const { return thread_ != nullptr; }
  // Raises the running work's flag; the work ends in its own time, and `done` comes then.
  void Cancel() {
    if (cancel_) cancel_->Raise();
  }
  bool Cancelled() const { return cancel_ != nullptr && cancel_->Raised(); }
  // Cancels the work and waits for its end; its `done` is then not called.
  void CancelAndWait() {
    Cancel();
    if (!thread_) return;
    thread_->wait();
    thread_.reset();
    ++starts_;
  }

  // From the work's thread: `call` runs on the owner's thread, later.
  void Post(std::function<void()> call) const {
    QMetaObject::invokeMethod(owner_, std::move(call), Qt::QueuedConnection);
  }
  // From the work's thread: runs `call` on the owner's thread and waits for it (a question to
  // the user).
  void Ask(std::function<void()> call) const {
    QMetaObject::invokeMethod(owner_, std::move(call), Qt::BlockingQueuedConnection);
  }

 private:
  QObject* owner_;
  std::unique_ptr<CancelFlag> cancel_;  // a fresh flag for each start
  std::unique_ptr<QThread> thread_;
  std::uint64_t starts_ = 0;
};

}  // namespace glitchmill::ui

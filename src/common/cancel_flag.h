#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace glitchmill {

// Asks long work to stop early. Any thread (a Cancel button, Ctrl+C) may raise it; the work
// looks at it between steps and ends cleanly with what it has so far. Work that waits (for a
// program, for other runs) watches it instead, and is woken the moment it is raised, so that no
// wait has to look at it on a tick (a wait for debug events, which can wait for nothing else,
// is the one exception).
//
// Raise() takes a lock to wake the watchers, so a signal handler must not call it; the
// interrupt handling hands signals to a thread of its own that does.
class CancelFlag {
 public:
  CancelFlag() = default;
  CancelFlag(const CancelFlag&) = delete;
  CancelFlag& operator=(const CancelFlag&) = delete;

  void Raise() {
    if (raised_.exchange(true)) return;
    const std::lock_guard lock(mutex_);
    for (const Watch* watch : watches_) watch->wake_();
  }
  bool Raised() const { return raised_.load(std::memory_order_relaxed); }

  // For as long as it lives, calls `wake` when the flag is raised: at once when it is raised
  // already (possibly twice, so waking must be harmless to repeat). `wake` runs on the raising
  // thread under the flag's lock: it only signals (an event, a condition, a pipe) and returns.
  // A null flag is never raised.
  class Watch {
   public:
    Watch(const CancelFlag* flag, std::function<void()> wake)
        : flag_(const_cast<CancelFlag*>(flag)), wake_(std::move(wake)) {
      if (flag_ == nullptr) return;
      const std::lock_guard lock(flag_->mutex_);
      flag_->watches_.push_back(this);
      if (flag_->Raised()) wake_();
    }
    ~Watch() {
      if (flag_ == nullptr) return;
      const std::lock_guard lock(flag_->mutex_);
      auto& watches = flag_->watches_;
      watches.erase(std::find(watches.begin(), watches.end(), this));
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    friend class CancelFlag;
    CancelFlag* flag_;
    std::function<void()> wake_;
  };

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::vector<const Watch*> watches_;
};

}  // namespace glitchmill

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "common/cancel_flag.h"

namespace glitchmill {

// Raises a cancel flag once a given time has passed, for work that is asked to end after so long
// as it would end on a cancel (a hunt's --time). A thread of its own sleeps until then, woken
// early only when the timer goes, which ends the wait without raising anything. No time: it does
// nothing.
class CancelTimer {
 public:
  CancelTimer(CancelFlag& flag, std::optional<std::chrono::milliseconds> after) {
    if (!after) return;
    const auto deadline = std::chrono::steady_clock::now() + *after;
    thread_ = std::thread([this, &flag, deadline] {
      std::unique_lock lock(mutex_);
      if (woken_.wait_until(lock, deadline, [this] { return ending_; })) return;
      fired_ = true;
      lock.unlock();
      flag.Raise();
    });
  }
  ~CancelTimer() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  CancelTimer(const CancelTimer&) = delete;
  CancelTimer& operator=(const CancelTimer&) = delete;

  // The time passed and the flag was raised by this timer.
  bool Fired() const {
    const std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool ending_ = false;
  bool fired_ = false;
  std::thread thread_;
};

}  // namespace glitchmill

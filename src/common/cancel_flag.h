#pragma once

#include <atomic>

namespace glitchmill {

// Asks long work to stop early. Any thread (a Cancel button, Ctrl+C) may raise it; the work
// looks at it between steps and ends cleanly with what it has so far.
class CancelFlag {
 public:
  void Raise() { raised_.store(true, std::memory_order_relaxed); }
  bool Raised() const { return raised_.load(std::memory_order_relaxed); }

 private:
  // Lock-free, so that a signal handler may raise it.
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> raised_{false};
};

}  // namespace glitchmill

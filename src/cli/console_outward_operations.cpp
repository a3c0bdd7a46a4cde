#include "cli/console_outward_operations.h"

#include <cstdio>
#include <string>

namespace glitchmill {

void ConsoleOutwardOperations::ShowMessage(const std::string& text) {
  ClearProgress();
  messages_ << text << '\n' << std::flush;
}

void ConsoleOutwardOperations::ShowProgress(std::int64_t done, std::int64_t count) {
  using namespace std::chrono_literals;
  if (!showProgress_) return;
  const Clock::time_point now = Clock::now();
  // Short runs print nothing, long ones a few times a second.
  if (now - started_ < 1s || now - shown_ < 200ms) return;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const double rate = static_cast<double>(done) / seconds;
  const double left = rate > 0 ? static_cast<double>(count - done) / rate : 0;
  char line[160];
  std::snprintf(line, sizeof line, "\r%lld of %lld iterations, %.0f per second, %.0f s left   ",
                static_cast<long long>(done), static_cast<long long>(count), rate, left);
  messages_ << line << std::flush;
  progressShown_ = true;
}

void ConsoleOutwardOperations::ClearProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  messages_ << '\r' << std::string(78, ' ') << '\r' << std::flush;
}

}  // namespace glitchmill

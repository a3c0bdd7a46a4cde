#pragma once

#include <string>
#include <string_view>

namespace glitchmill {

// Looks for one text in output that arrives in pieces of any size, the text split across
// pieces included; keeps the last `keep` bytes of it when asked (a report comes at the end).
class WatchedOutput {
 public:
  explicit WatchedOutput(std::string text, std::size_t keep = 0)
      : text_(std::move(text)), keep_(keep) {}

  void Take(std::string_view piece) {
    if (keep_ > 0) {
      kept_.append(piece);
      // Trimmed in halves, so that each byte is moved a bounded number of times.
      if (kept_.size() > 2 * keep_) kept_.erase(0, kept_.size() - keep_);
    }
    if (seen_ || text_.empty()) return;
    tail_.append(piece);
    if (tail_.find(text_) != std::string::npos) {
      seen_ = true;
      tail_.clear();
      return;
    }
    // Only the last characters can begin a match that the next piece completes.
    if (tail_.size() >= text_.size()) tail_.erase(0, tail_.size() - (text_.size() - 1));
  }
  bool Seen() const { return seen_; }
  std::string Kept() const {
    return kept_.size() > keep_ ? kept_.substr(kept_.size() - keep_) : kept_;
  }

 private:
  std::string text_;
  std::size_t keep_;
  std::string kept_;
  std::string tail_;
  bool seen_ = false;
};

}  // namespace glitchmill

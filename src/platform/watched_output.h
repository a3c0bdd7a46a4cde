#pragma once

#include <string>
#include <string_view>

namespace glitchmill {

// Looks for one text in output that arrives in pieces of any size, the text split across
// pieces included.
class WatchedOutput {
 public:
  explicit WatchedOutput(std::string text) : text_(std::move(text)) {}

  void Take(std::string_view piece) {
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

 private:
  std::string text_;
  std::string tail_;
  bool seen_ = false;
};

}  // namespace glitchmill

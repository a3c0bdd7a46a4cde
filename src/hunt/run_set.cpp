#include "hunt/run_set.h"

namespace glitchmill {

void RunSet::Insert(std::uint64_t run) { InsertRange(run, run); }

void RunSet::InsertRange(std::uint64_t first, std::uint64_t last) {
  // Join every range that overlaps or touches [first, last] into one.
  auto next = ranges_.upper_bound(first);
  if (next != ranges_.begin()) {
    auto before = std::prev(next);
    if (before->second == UINT64_MAX || before->second + 1 >= first) next = before;
  }
  while (next != ranges_.end() && (last == UINT64_MAX || next->first <= last + 1)) {
    first = std::min(first, next->first);
    last = std::max(last, next->second);
    count_ -= next->second - next->first + 1;
    next = ranges_.erase(next);
  }
  ranges_.emplace(first, last);
  count_ += last - first + 1;
}

void RunSet::Merge(const RunSet& other) {
  for (const auto& [first, last] : other.ranges_) InsertRange(first, last);
}

bool RunSet::Contains(std::uint64_t run) const {
  auto next = ranges_.upper_bound(run);
  if (next == ranges_.begin()) return false;
  return std::prev(next)->second >= run;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> RunSet::Ranges() const {
  return {ranges_.begin(), ranges_.end()};
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace glitchmill {

// A set of run indices kept as ranges, so that a million runs done in order cost one entry while
// runs finished out of order by parallel jobs still fit. Deterministic and copyable.
class RunSet {
 public:
  void Insert(std::uint64_t run);
  // Every index of `other` too.
  void Merge(const RunSet& other);
  bool Contains(std::uint64_t run) const;
  std::uint64_t Count() const { return count_; }
  // The ranges, each [first, last], ascending and apart (never touching).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Ranges() const;
  // Adds [first, last]; first <= last.
  void InsertRange(std::uint64_t first, std::uint64_t last);

 private:
  std::map<std::uint64_t, std::uint64_t> ranges_;  // first -> last
  std::uint64_t count_ = 0;
};

}  // namespace glitchmill

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace glitchmill {

// What a hunt that follows coverage has seen of its program so far: each edge reached, and for
// each edge the classes of hit counts it was reached with (AFL's: 1, 2, 3, 4-7, 8-15, 16-31,
// 32-127, 128-255), so that a run is new when it reaches an edge never reached, or reaches one a
// number of times in a class never seen for it: a loop that ran 9 times where it had run twice
// is a path of its own, one that ran 9 times where it had run 12 is not.
//
// A byte per edge, a bit per class: cheap to keep, to compare a run's map with (a run's map is
// mostly zeros, gone through eight bytes at a time), and to write down when a hunt stops.
class CoverageSeen {
 public:
  explicit CoverageSeen(std::size_t mapSize) : classes_(mapSize, 0) {}

  struct Novelty {
    std::size_t NewEdges = 0;   // edges reached for the first time
    std::size_t NewCounts = 0;  // edges reached before, in a class of counts not seen for them
    bool Any() const { return NewEdges != 0 || NewCounts != 0; }
  };

  // Takes in a run's map (AFL's raw hit counts, as long as the map this was made for): what it
  // shows that was never seen, seen from now on.
  Novelty Take(std::span<const std::uint8_t> map);
  // What Take would say, taking nothing in.
  Novelty Compare(std::span<const std::uint8_t> map) const;

  std::size_t EdgesSeen() const;
  std::size_t MapSize() const { return classes_.size(); }

  // The classes seen, a byte per edge, to be kept and given back to Restore.
  const std::vector<std::uint8_t>& Classes() const { return classes_; }
  // False, changing nothing, when `classes` is not of this map's size.
  bool Restore(std::span<const std::uint8_t> classes);

  // The class bit of a hit count (0 for none).
  static std::uint8_t ClassOf(std::uint8_t count);

 private:
  // Compare (kKeep false, `classes` const) and Take, in one loop.
  template <bool kKeep, typename ClassBytes>
  static Novelty Look(std::span<const std::uint8_t> map, ClassBytes& classes);

  std::vector<std::uint8_t> classes_;
};

}  // namespace glitchmill

#include "common/random_generator.h"

#include <atomic>
#include <bit>
#include <chrono>

namespace glitchmill {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
  // SplitMix64 spreads any seed, 0 included, over the whole state, which must not be all zero.
  for (auto& word : state_) word = SplitMix64(seed);
}

void RandomGenerator::ReseedFromClock() {
  static std::atomic<std::uint64_t> reseeds{0};
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  Seed(now ^ (reseeds.fetch_add(1) * 0xD1B54A32D192ED03ULL));
}

std::uint64_t RandomGenerator::Below64(std::uint64_t n) {
  // Rare (spans beyond 32 bits, so n > 1): mask to the bits of n - 1 and reject the excess.
  const std::uint64_t mask = ~std::uint64_t{0} >> std::countl_zero(n - 1);
  for (;;) {
    const std::uint64_t value = Next() & mask;
    if (value < n) return value;
  }
}

}  // namespace glitchmill

#pragma once

#include <cstdint>

namespace glitchmill {

// The tool's one pseudo-random generator (xoshiro256**): fast, statistically strong, and
// reproducible from an explicit seed. Bounded draws are unbiased (Lemire's multiply-and-reject).
class RandomGenerator {
 public:
  // Starts from seed 0, so that anything drawn before a reseed is still reproducible.
  RandomGenerator() { Seed(0); }
  explicit RandomGenerator(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // Two reseeds in a row never give the same sequence, however close together.
  void ReseedFromClock();

  // A value in [0, n); n = 0 gives 0.
  std::uint32_t Below(std::uint32_t n);
  // The smaller bound plus a value in [0, |b - a|); a = b gives a.
  std::int64_t Between(std::int64_t a, std::int64_t b);

 private:
  std::uint64_t Next();
  std::uint64_t Below64(std::uint64_t n);

  std::uint64_t state_[4];
};

inline std::uint64_t RandomGenerator::Next() {
  const auto rotl = [](std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

inline std::uint32_t RandomGenerator::Below(std::uint32_t n) {
  std::uint64_t product = (Next() >> 32) * n;
  auto low = static_cast<std::uint32_t>(product);
  if (low < n) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    while (low < threshold) {
      product = (Next() >> 32) * n;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

inline std::int64_t RandomGenerator::Between(std::int64_t a, std::int64_t b) {
  const std::int64_t low = a < b ? a : b;
  const std::uint64_t span = a < b ? static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a)
                                   : static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
  const std::uint64_t offset =
      span <= UINT32_MAX ? Below(static_cast<std::uint32_t>(span)) : Below64(span);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
}

}  // namespace glitchmill

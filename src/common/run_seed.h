#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace glitchmill {

// The seed of run `run` (counted from 0) of a campaign seeded with `campaignSeed`: SplitMix64's
// output number run + 1 from that seed, that is
//   z = campaignSeed + (run + 1) * 0x9E3779B97F4A7C15   (mod 2^64)
//   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//   z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//   seed = z ^ (z >> 31)
// Each run's seed depends on its index alone, so any machine can make any run, in any order.
constexpr std::uint64_t RunSeed(std::uint64_t campaignSeed, std::uint64_t run) {
  std::uint64_t z = campaignSeed + (run + 1) * 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A seed for work the user gave none: the system's random device mixed with the clock, since
// some systems' device is a fixed sequence.
inline std::uint64_t SeedFromClock() {
  std::random_device device;
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^ now;
}

}  // namespace glitchmill

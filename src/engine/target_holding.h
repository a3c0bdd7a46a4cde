#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/corruption_settings.h"

namespace glitchmill {

inline constexpr std::size_t kStreamingBudget = std::size_t{4} << 20;

// How many bytes of the target a run keeps in memory (its byte file's cache budget), chosen by
// the work at hand:
// - every address of a range in turn is one pass in order: a few blocks at a time;
// - one address: its block (none for a handful of visits);
// - random addresses that touch each block about once (at most four visits per block of the
//   reachable part): no cache, every read and write goes straight to the file, so a few
//   iterations on a huge file cost a few system calls rather than a block each;
// - more: every block they can reach, as far as half the memory the system has free allows
//   (never less than the default budget), so no block is read and written back twice.
// `availableMemory` is asked only in that last case: asking costs a read of the system's
// figures, which for a test run's small copy is a good part of its corruption.
std::size_t TargetCacheBudget(AddressMode mode, std::int64_t count, std::int64_t reachableBytes,
                              std::uint64_t (*availableMemory)());

}  // namespace glitchmill

#include "engine/target_holding.h"

#include <algorithm>

#include "platform/byte_file.h"

namespace glitchmill {

std::size_t TargetCacheBudget(AddressMode mode, std::int64_t count, std::int64_t reachableBytes,
                              std::uint64_t (*availableMemory)()) {
  switch (mode) {
    case AddressMode::AllInRange:
      return kStreamingBudget;
    case AddressMode::SingleAddress:
      return count <= 4 ? 0 : ByteFile::kBlockSize;
    case AddressMode::RandomAddresses:
    case AddressMode::RandomInRange:
      break;
  }
  const auto blocks = static_cast<std::uint64_t>(
      (std::max<std::int64_t>(reachableBytes, 0) + static_cast<std::int64_t>(ByteFile::kBlockSize) - 1) /
      static_cast<std::int64_t>(ByteFile::kBlockSize));
  if (static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0)) <= 4 * blocks) return 0;
  const std::uint64_t memory =
      std::max<std::uint64_t>(ByteFile::kDefaultCacheBudget, availableMemory() / 2);
  return static_cast<std::size_t>(std::min(blocks * ByteFile::kBlockSize, memory));
}

}  // namespace glitchmill

#include "engine/random_byte_stores.h"

#include <algorithm>

#if defined(_MSC_VER) && !defined(__clang__)
#include <xmmintrin.h>
#endif

namespace glitchmill {
namespace {

constexpr int kBatch = 32;

inline void PrefetchForWriting(const std::uint8_t* byte) {
#if defined(_MSC_VER) && !defined(__clang__)
  _mm_prefetch(reinterpret_cast<const char*>(byte), _MM_HINT_T0);
#else
  __builtin_prefetch(byte, 1);
#endif
}

struct Batch {
  std::uint32_t addresses[kBatch];
  std::uint8_t values[kBatch];
};

}  // namespace

std::uint8_t StoreRandomBytes(std::uint8_t* bytes, std::uint32_t addressCount,
                              RandomGenerator& random, std::int64_t iterations) {
  if (iterations <= 0) return 0;
  RandomGenerator local = random;
  Batch batches[2];
  const auto draw = [&](Batch& batch, int size) {
    for (int j = 0; j < size; ++j) {
      const std::uint32_t address = local.Below(addressCount);
      batch.addresses[j] = address;
      batch.values[j] = static_cast<std::uint8_t>(local.Below(256));
      PrefetchForWriting(bytes + address);
    }
  };
  int size = static_cast<int>(std::min<std::int64_t>(kBatch, iterations));
  draw(batches[0], size);
  for (std::int64_t done = 0, current = 0;; current ^= 1) {
    const std::int64_t next = done + size;
    const int nextSize = static_cast<int>(std::min<std::int64_t>(kBatch, iterations - next));
    if (nextSize > 0) draw(batches[current ^ 1], nextSize);
    const Batch& batch = batches[current];
    if (nextSize <= 0) {
      for (int j = 0; j < size - 1; ++j) bytes[batch.addresses[j]] = batch.values[j];
      std::uint8_t& last = bytes[batch.addresses[size - 1]];
      const std::uint8_t old = last;
      last = batch.values[size - 1];
      random = local;
      return old;
    }
    for (int j = 0; j < size; ++j) bytes[batch.addresses[j]] = batch.values[j];
    done = next;
    size = nextSize;
  }
}

}  // namespace glitchmill

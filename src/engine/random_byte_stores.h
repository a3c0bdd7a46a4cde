#pragma once

#include <cstdint>

#include "common/random_generator.h"

namespace glitchmill {

// The commonest run on its own loop: `iterations` times, a random address below `addressCount`
// and then a random byte, drawn exactly as one iteration at a time draws them, the byte stored
// at `bytes[address]` without reading the old one, but for the last: returns the byte that one
// replaced (0 for no iterations). `random` ends after the last draw.
//
// Random addresses are scattered over the target, so each store would wait for memory. The
// draws never depend on the bytes, so the loop draws a batch ahead and asks for its bytes at
// once: while one batch is stored, the next one's bytes are on their way. The generator lives in
// registers meanwhile (stores of bytes may alias any object whose address is taken, which would
// keep it in memory otherwise).
std::uint8_t StoreRandomBytes(std::uint8_t* bytes, std::uint32_t addressCount, RandomGenerator& random,
                      std::int64_t iterations);

}  // namespace glitchmill

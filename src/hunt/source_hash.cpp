#include "hunt/source_hash.h"

#include <cstdio>
#include <memory>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/native_io.h"

namespace glitchmill {

std::string SourceHash(const std::string& path) {
  const native::OwnedFile file(native::OpenExistingForReading(path));
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                       &XXH3_freeState);
  XXH3_128bits_reset(state.get());
  std::vector<std::uint8_t> block(std::size_t{1} << 20);
  for (std::int64_t offset = 0;;) {
    const std::size_t got = native::ReadAt(file.Get(), block.data(), block.size(), offset, path);
    if (got == 0) break;
    XXH3_128bits_update(state.get(), block.data(), got);
    offset += static_cast<std::int64_t>(got);
  }
  const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                static_cast<unsigned long long>(hash.low64));
  return text;
}

}  // namespace glitchmill

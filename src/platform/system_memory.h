#pragma once

#include <cstdint>

namespace glitchmill {

// Bytes of physical memory the system could give this process now without swapping (free
// memory and page cache it can drop); 0 when the system cannot say.
std::uint64_t AvailableMemory();

}  // namespace glitchmill

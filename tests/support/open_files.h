#pragma once

#include <cstddef>

namespace glitchmill::testing {

// How many files this process has open (descriptors on POSIX, file and mapping handles on
// Windows), to prove that nothing leaks one.
std::size_t OpenFileCount();

}  // namespace glitchmill::testing

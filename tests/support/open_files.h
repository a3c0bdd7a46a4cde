#pragma once

#include <cstddef>

namespace glitchmill::testing {

// How many file descriptors this process has open, to prove that nothing leaks a handle.
std::size_t OpenFileCount();

}  // namespace glitchmill::testing

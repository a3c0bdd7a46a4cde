#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace glitchmill::testing {

// Runs `check` in a forked child whose files cannot grow past `bytes`: RLIMIT_FSIZE with SIGXFSZ
// ignored, so a write past it fails with EFBIG the way a full disk fails with ENOSPC. Empty text
// when the check passed, otherwise what went wrong.
std::string RunWithFullDiskAt(std::uint64_t bytes, const std::function<std::string()>& check);

#ifdef _WIN32
inline constexpr bool kFullDiskCanBeFaked = false;
#else
inline constexpr bool kFullDiskCanBeFaked = true;
#endif

#define GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED() \
  if (!::glitchmill::testing::kFullDiskCanBeFaked)      \
  GTEST_SKIP() << "this system has no file size limit to fake a full disk with"

}  // namespace glitchmill::testing

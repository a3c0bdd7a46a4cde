#pragma once

#include <functional>
#include <string>

namespace glitchmill::testing {

// Runs `check` where file permissions bind: on POSIX in a forked child that first drops root's
// privileges (root ignores them, so permission cases would pass by accident); on Windows, whose
// read-only attribute binds administrators too, right here. The check's text comes back: empty
// when it passed, otherwise what went wrong.
std::string RunUnprivileged(const std::function<std::string()>& check);

// Takes every write permission from a file: mode 0444 on POSIX, the read-only attribute on
// Windows.
void MakeReadOnly(const std::string& path);

// Whether a read-only file refuses to be written here. Always on POSIX (RunUnprivileged sees to
// that); on Windows too, except under Wine run by root, where root's rights carry through.
bool ReadOnlyBinds();
#define GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS()          \
  if (!::glitchmill::testing::ReadOnlyBinds())            \
  GTEST_SKIP() << "read-only files can be written here, " \
                  "as under Wine run by root"

#ifdef _WIN32
// A file that its owner may write but not read needs an access list on Windows.
inline constexpr bool kWriteOnlyFilesExist = false;
#else
inline constexpr bool kWriteOnlyFilesExist = true;
#endif

}  // namespace glitchmill::testing

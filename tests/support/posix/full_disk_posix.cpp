#include <sys/resource.h>

#include <csignal>

#include "support/full_disk.h"
#include "support/posix/forked_child.h"

namespace glitchmill::testing {

std::string RunWithFullDiskAt(std::uint64_t bytes, const std::function<std::string()>& check) {
  const auto limitFileSize = [bytes]() -> std::string {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "setrlimit failed";
  };
  return RunInForkedChild(limitFileSize, check);
}

}  // namespace glitchmill::testing

#include <grp.h>
#include <unistd.h>

#include "support/posix/forked_child.h"
#include "support/unprivileged_child.h"

namespace glitchmill::testing {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

std::string RunUnprivileged(const std::function<std::string()>& check) {
  const auto dropPrivileges = []() -> std::string {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      return "could not drop privileges";
    }
    return ::geteuid() == 0 ? "still root" : "";
  };
  return RunInForkedChild(dropPrivileges, check);
}

bool ReadOnlyBinds() { return true; }

}  // namespace glitchmill::testing

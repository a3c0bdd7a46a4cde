#include <sys/wait.h>
#include <unistd.h>

#include <exception>

#include "support/posix/forked_child.h"

namespace glitchmill::testing {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

std::string RunInForkedChild(const std::function<std::string()>& prepare,
                             const std::function<std::string()>& check) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    try {
      result = prepare();
      if (result.empty()) result = check();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
    }
    WriteAll(channel[1], result.empty() ? "OK" : result);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (text == "OK") return "";
  return text.empty() ? "the child died without an answer" : text;
}

}  // namespace glitchmill::testing

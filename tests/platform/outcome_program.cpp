// A stand-in for a test program whose ending a test chooses:
//   exit N | crash | hang | print TEXT | chatty MEGABYTES | touch NAME | spawn-hang | detach
//   | error-mode
// "print" writes its text in two pieces a moment apart; "chatty" writes that much to standard
// output and error, then "END", before it exits; "spawn-hang" starts a copy of itself that hangs,
// then hangs; "detach" starts a copy of itself that hangs as a daemon would (out of its group and
// session, its parent gone; on Windows a detached process), then exits; "error-mode" exits with 1
// when a crash of it would show no error box (Windows; 1 elsewhere, which has none).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/self_copies.h"

namespace {

void StartDaemon(const char* self) {
#ifdef _WIN32
  glitchmill::testing::StartCopyOfSelf(self, {"hang"}, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP);
#else
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::setsid();
    if (::fork() == 0) {
      char hang[] = "hang";
      char* argv[] = {const_cast<char*>(self), hang, nullptr};
      ::execv(self, argv);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(middle, &status, 0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string what = argv[1];
  if (what == "exit" && argc > 2) return std::atoi(argv[2]);
  if (what == "crash") {
    glitchmill::testing::Crash();
    return 3;
  }
  if (what == "hang") glitchmill::testing::Hang();
  if (what == "error-mode") {
#ifdef _WIN32
    return (GetErrorMode() & SEM_NOGPFAULTERRORBOX) != 0 ? 1 : 0;
#else
    return 1;
#endif
  }
  if (what == "print" && argc > 2) {
    const std::string text = argv[2];
    std::fputs(text.substr(0, text.size() / 2).c_str(), stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::fputs(text.substr(text.size() / 2).c_str(), stderr);
    return 0;
  }
  if (what == "chatty" && argc > 2) {
    const std::string line(1023, 'x');
    for (long i = 0; i < std::atol(argv[2]) * 1024; ++i) {
      std::fputs(line.c_str(), stdout);
      std::fputs("\n", (i % 2) == 0 ? stdout : stderr);
    }
    std::fputs("END", stdout);
    return 0;
  }
  if (what == "touch" && argc > 2) {
    std::ofstream(argv[2]) << "here";
    return 0;
  }
  if (what == "detach") {
    StartDaemon(argv[0]);
    return 0;
  }
  if (what == "spawn-hang") {
    glitchmill::testing::StartCopyOfSelf(argv[0], {"hang"});
    glitchmill::testing::Hang();
  }
  return 2;
}

// A small parser to follow by its coverage: each answer lies behind one more check of the
// file's first bytes, so every check passed is code covered. Built with AFL++'s compilers
// (plain and, with PERSISTENT, looping over inputs in one process) and with the build's own
// compiler (no instrumentation at all).
//
//   coverage-subject FILE
//
// Exits 2 when nothing matched, 3 for "G...", 4 for "GL..", 5 for "GLI" and anything but "!";
// "GLI!" aborts, "HANG" waits for ever, "TALK" writes a line and exits 7, and "KILL" ends the
// process that started it (once: it leaves FILE.killed beside the file) and exits 6.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Answer(const char* path) {
  unsigned char bytes[4] = {};
  const int file = ::open(path, O_RDONLY);
  if (file < 0) return 1;
  const ssize_t got = ::read(file, bytes, sizeof bytes);
  ::close(file);
  if (got < 4) return 1;
  if (bytes[0] == 'G') {
    if (bytes[1] == 'L') {
      if (bytes[2] == 'I') {
        if (bytes[3] == '!') std::abort();
        return 5;
      }
      return 4;
    }
    return 3;
  }
  if (std::memcmp(bytes, "HANG", 4) == 0) {
    for (;;) ::pause();
  }
  if (std::memcmp(bytes, "TALK", 4) == 0) {
    std::puts("talking");
    std::fflush(stdout);
    return 7;
  }
  if (std::memcmp(bytes, "KILL", 4) == 0) {
    const std::string mark = std::string(path) + ".killed";
    const int marked = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (marked >= 0) {
      ::close(marked);
      ::kill(::getppid(), SIGKILL);
    }
    return 6;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
#ifdef PERSISTENT
  int last = 0;
  while (__AFL_LOOP(1000)) last = Answer(argv[1]);
  return last;
#else
  return Answer(argv[1]);
#endif
}

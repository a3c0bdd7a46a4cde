// A stand-in test program: writes its arguments, one per line, to the file named by its own
// path + ".args" (so that copies under other names report apart), then waits to be ended.

#include <unistd.h>

#include <fstream>
#include <string>

int main(int argc, char** argv) {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  const std::string path(self, static_cast<std::size_t>(length));
  {
    std::ofstream out(path + ".args.tmp");
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  ::rename((path + ".args.tmp").c_str(), (path + ".args").c_str());
  for (int second = 0; second < 120; ++second) ::sleep(1);
  return 0;
}

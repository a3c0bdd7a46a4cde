// A stand-in test program: writes its arguments, one per line in UTF-8, to the file named by its
// own path + ".args" (so that copies under other names report apart), then waits to be ended.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  text.pop_back();
  return text;
}

std::filesystem::path OwnPath() {
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  return std::filesystem::path(std::wstring(self, length));
}

// The arguments as the program's wide command line holds them, so no code page loses any.
std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}
#else
std::filesystem::path OwnPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path self = OwnPath();
  std::filesystem::path answer = self;
  answer += ".args";
  std::filesystem::path partial = self;
  partial += ".args.tmp";
  {
    std::ofstream out(partial, std::ios::binary);
    for (const std::string& argument : Arguments(argc, argv)) out << argument << '\n';
  }
  std::filesystem::rename(partial, answer);
  std::this_thread::sleep_for(std::chrono::minutes(2));
  return 0;
}

#pragma once

// For the small programs the tests run in place of a real test program: hanging, crashing, and
// starting a copy of themselves that outlives them.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
extern char** environ;
#endif

namespace glitchmill::testing {

[[noreturn]] inline void Hang() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Ends this program as a crash does: an access violation's code on Windows, SIGSEGV elsewhere
// (with the default action, not a sanitizer's handler).
inline void Crash() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 0xC0000005);
#else
  ::signal(SIGSEGV, SIG_DFL);
  ::raise(SIGSEGV);
#endif
}

// Starts this program again with `arguments` (plain words), not waited for; on Windows with the
// process creation flags given.
inline void StartCopyOfSelf([[maybe_unused]] const char* self,
                            const std::vector<std::string>& arguments,
                            [[maybe_unused]] unsigned long windowsFlags = 0) {
#ifdef _WIN32
  wchar_t path[32768];
  GetModuleFileNameW(nullptr, path, 32768);
  std::wstring line = L"\"" + std::wstring(path) + L"\"";
  for (const std::string& argument : arguments)
    line += L" " + std::wstring(argument.begin(), argument.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, windowsFlags, nullptr, nullptr,
                     &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
#else
  std::vector<std::string> words{self};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ::posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ);
#endif
}

}  // namespace glitchmill::testing

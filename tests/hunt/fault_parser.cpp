// A stand-in for a parser with planted faults. It reads FILE (all zero bytes before any damage)
// and, at the first of these bytes that is no longer zero:
//   byte 3: crashes in ReadHeader      byte 11: crashes in ReadChunk
//   byte 5: aborts                     byte 7: hangs
//   byte 9: exits with 4
// Otherwise it prints "fine" and exits with 0.
//   fault_parser FILE [sleep:MS]
// With sleep:MS it first takes that long, as a slow parser. A hang first starts a copy of itself
// that hangs too, so that a test can check that nothing of a run outlives it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/self_copies.h"

namespace {

#ifdef _WIN32
// An access violation right here, so that the fault lies in the function that calls this. The
// pointer is read from memory, so that no optimiser takes the store for one it may drop.
volatile int* volatile nowhere = nullptr;
#define CRASH_HERE() (*nowhere = 1)
#else
// A signal with its default action, not a sanitizer's report.
#define CRASH_HERE() glitchmill::testing::Crash()
#endif

[[gnu::noinline]] void ReadHeader(const std::vector<char>& bytes) {
  if (bytes[3] != 0) CRASH_HERE();
}

[[gnu::noinline]] void ReadChunk(const std::vector<char>& bytes) {
  if (bytes[11] != 0) CRASH_HERE();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
#ifdef _WIN32
  // An unhandled exception ends the program with its code, as Windows ends it without an error
  // box, also where the system would start a debugger of its own (Wine's). A debugger that runs
  // the program itself still gets the exception first, where it happened.
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* exception) -> LONG {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
#endif
  if (std::string(argv[1]) == "hang-child") glitchmill::testing::Hang();
  if (argc > 2 && std::string(argv[2]).starts_with("sleep:"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2] + 6)));
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 101;
  std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
  bytes.resize(std::max<std::size_t>(bytes.size(), 16));
  ReadHeader(bytes);
  if (bytes[5] != 0) std::abort();
  if (bytes[7] != 0) {
    glitchmill::testing::StartCopyOfSelf(argv[0], {"hang-child"});
    glitchmill::testing::Hang();
  }
  if (bytes[9] != 0) return 4;
  ReadChunk(bytes);
  std::puts("fine");
  return 0;
}

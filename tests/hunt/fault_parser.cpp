// A stand-in for a parser with planted faults. It reads FILE (all zero bytes before any damage)
// and, at the first of these bytes that is no longer zero:
//   byte 3: crashes            byte 5: aborts
//   byte 7: hangs              byte 9: exits with 4
// Otherwise it prints "fine" and exits with 0.
//   fault_parser FILE [sleep:MS]
// With sleep:MS it first takes that long, as a slow parser. A hang first starts a copy of itself
// that hangs too, so that a test can check that nothing of a run outlives it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/self_copies.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  if (std::string(argv[1]) == "hang-child") glitchmill::testing::Hang();
  if (argc > 2 && std::string(argv[2]).starts_with("sleep:"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2] + 6)));
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 101;
  const std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
  const auto changed = [&](std::size_t at) { return at < bytes.size() && bytes[at] != 0; };
  if (changed(3)) glitchmill::testing::Crash();
  if (changed(5)) std::abort();
  if (changed(7)) {
    glitchmill::testing::StartCopyOfSelf(argv[0], {"hang-child"});
    glitchmill::testing::Hang();
  }
  if (changed(9)) return 4;
  std::puts("fine");
  return 0;
}

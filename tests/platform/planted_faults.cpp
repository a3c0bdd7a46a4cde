// A parser with seven planted faults, each reached through functions of its own, for telling
// whether a hunt gives one bucket per fault. It reads FILE (all zero bytes before any damage) and,
// at the first of these bytes that is no longer zero:
//   byte 1: writes through a null pointer in ReadHeader
//   byte 2: reads from a wild pointer in ReadHeader (the same function, another instruction)
//   byte 3: divides by zero in ReadChunk
//   byte 4: overflows its stack in Descend (recursion without end)
//   byte 5: recurses 5,000 calls deep in Nest, then writes through a null pointer in Leaf
//   byte 6: spins for ever in Spin (a busy loop, no system call)
//   byte 7: aborts in Validate
// Otherwise it prints "fine" and exits with 0. Built plain, stripped and with AddressSanitizer.
// With "no-hang" the spin is left out (a benchmark of crashes alone).
//   planted_faults FILE [no-hang]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Read from memory, so that no optimiser can see what they hold and drop the faults.
volatile int* volatile nowhere = nullptr;
volatile int* volatile wild = reinterpret_cast<int*>(0x10);
volatile int zero = 0;
volatile int sink = 0;

[[gnu::noinline]] void ReadHeader(const std::vector<char>& bytes) {
  if (bytes[1] != 0) *nowhere = 1;
  if (bytes[2] != 0) sink = *wild;
}

[[gnu::noinline]] void ReadChunk(const std::vector<char>& bytes) {
  if (bytes[3] != 0) sink = 100 / zero;
}

[[gnu::noinline]] int Descend(int depth) {
  if (zero != 0) return 0;  // never: the recursion has no end
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return Descend(depth + 1) + frame[0];
}

[[gnu::noinline]] void Leaf() { *nowhere = 2; }

[[gnu::noinline]] int Nest(int depth) {
  if (depth == 0) {
    Leaf();
    return 0;
  }
  return Nest(depth - 1) + sink;
}

[[gnu::noinline]] void Spin() {
  for (;;) sink = sink + 1;
}

[[gnu::noinline]] void Validate(const std::vector<char>& bytes) {
  if (bytes[7] != 0) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 101;
  std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
  bytes.resize(std::max<std::size_t>(bytes.size(), 16));
  ReadHeader(bytes);
  ReadChunk(bytes);
  if (bytes[4] != 0) sink = Descend(0);
  if (bytes[5] != 0) sink = Nest(5000);
  const bool spins = argc < 3 || std::string(argv[2]) != "no-hang";
  if (bytes[6] != 0 && spins) Spin();
  Validate(bytes);
  std::puts("fine");
  return 0;
}

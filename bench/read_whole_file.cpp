// The small test program of the hunt benchmark: reads FILE whole through the C library (where
// zzuf changes its bytes on the way) and exits with 0, as a quick parser that finds nothing wrong.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) return 1;
  static unsigned char buffer[1 << 16];
  unsigned sum = 0;
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    for (std::size_t i = 0; i < got; ++i) sum += buffer[i];
  std::fclose(file);
  return sum == 0xFFFFFFFFu ? 3 : 0;
}

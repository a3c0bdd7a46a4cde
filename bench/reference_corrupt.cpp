// The naive way to corrupt a file, kept as the yardstick for the engine: every iteration seeks
// and reads one byte, then seeks and writes one byte, directly on the file, with no cache.
//
//   glitchmill-reference-corrupt SOURCE TARGET COUNT SEED
//
// Copies SOURCE to TARGET, then writes COUNT random bytes at random addresses of TARGET.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SOURCE TARGET COUNT SEED\n", argv[0]);
    return 2;
  }
  const long long count = std::atoll(argv[3]);
  std::mt19937_64 random(std::strtoull(argv[4], nullptr, 10));

  const int in = ::open(argv[1], O_RDONLY);
  const int out = ::open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  std::vector<char> buffer(1 << 20);
  for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) return 1;
  }
  ::close(in);

  const off_t size = ::lseek(out, 0, SEEK_END);
  if (size <= 0) return 1;
  std::uniform_int_distribution<off_t> address(0, size - 1);
  for (long long i = 0; i < count; ++i) {
    const off_t at = address(random);
    unsigned char old = 0;
    if (::lseek(out, at, SEEK_SET) < 0 || ::read(out, &old, 1) != 1) return 1;
    const auto value = static_cast<unsigned char>(random());
    if (::lseek(out, at, SEEK_SET) < 0 || ::write(out, &value, 1) != 1) return 1;
  }
  return ::close(out) == 0 ? 0 : 1;
}

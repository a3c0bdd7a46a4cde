#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/large_buffer.h"

namespace glitchmill {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Extra room mapped so that the buffer can start on a large-page boundary; trimmed at once.
std::size_t Slack(std::size_t size) { return size >= kLargePage ? kLargePage : 0; }

}  // namespace

std::uint8_t* LargeBuffer::MapPages(std::size_t size) {
  const std::size_t mapped = size + Slack(size);
  void* memory =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  auto address = reinterpret_cast<std::uintptr_t>(memory);
  if (Slack(size) != 0) {
    // Large pages only back whole, aligned 2 MiB ranges.
    const std::uintptr_t aligned = (address + kLargePage - 1) & ~(kLargePage - 1);
    const std::size_t before = aligned - address;
    if (before != 0) ::munmap(memory, before);
    const std::size_t after = Slack(size) - before;
    if (after != 0) ::munmap(reinterpret_cast<void*>(aligned + size), after);
    address = aligned;
  }
#ifdef MADV_HUGEPAGE
  // Only a hint: where transparent huge pages are off, ordinary pages serve as well.
  ::madvise(reinterpret_cast<void*>(address), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<std::uint8_t*>(address);
}

void LargeBuffer::UnmapPages(std::uint8_t* data, std::size_t size) noexcept {
  ::munmap(data, size);
}

}  // namespace glitchmill

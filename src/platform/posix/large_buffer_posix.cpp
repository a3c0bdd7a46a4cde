#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

#include "platform/large_buffer.h"

namespace glitchmill {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Extra room mapped so that the buffer can start on a large-page boundary; trimmed at once.
std::size_t Slack(std::size_t size) { return size >= kLargePage ? kLargePage : 0; }

// The one buffer kept for reuse; the program uses these buffers from one thread only.
struct Recycled {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
Recycled recycled;

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) {
  if (size == 0) return;
  if (recycled.data != nullptr && recycled.size == size) {
    data_ = recycled.data;
    size_ = size;
    recycled = {};
    return;
  }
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
  data_ = reinterpret_cast<std::uint8_t*>(address);
  size_ = size;
}

void LargeBuffer::Free() noexcept {
  if (data_ != nullptr && size_ <= kRecycledSize) {
    std::swap(recycled.data, data_);
    std::swap(recycled.size, size_);
  }
  Unmap();
}

void LargeBuffer::Unmap() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace glitchmill

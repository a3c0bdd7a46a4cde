#include <windows.h>

#include <new>
#include <utility>

#include "platform/large_buffer.h"

namespace glitchmill {
namespace {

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
  // Large pages need a privilege that ordinary users lack; plain committed pages serve.
  void* memory = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  data_ = static_cast<std::uint8_t*>(memory);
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
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace glitchmill

#include "platform/large_buffer.h"

#include <mutex>
#include <utility>

namespace glitchmill {
namespace {

// The one buffer kept for reuse. Test runs in parallel take and release buffers from several
// threads at once: one of them must never hand the same buffer to two.
struct Recycled {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
Recycled recycled;
std::mutex recycling;

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) {
  if (size == 0) return;
  {
    const std::lock_guard lock(recycling);
    if (recycled.data != nullptr && recycled.size == size) {
      data_ = std::exchange(recycled.data, nullptr);
      size_ = std::exchange(recycled.size, 0);
      return;
    }
  }
  data_ = MapPages(size);
  size_ = size;
}

void LargeBuffer::Free() noexcept {
  if (data_ != nullptr && size_ <= kRecycledSize) {
    const std::lock_guard lock(recycling);
    std::swap(recycled.data, data_);
    std::swap(recycled.size, size_);
  }
  if (data_ != nullptr) UnmapPages(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() { Free(); }

}  // namespace glitchmill

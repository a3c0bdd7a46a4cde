#pragma once

#include <cstddef>
#include <cstdint>

namespace glitchmill {

// A large block of memory taken straight from the system, zero-filled and committed page by page
// on first touch, in large pages where the system offers them: a cache of a whole file then
// costs a few dozen page faults instead of thousands.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  // Throws std::bad_alloc when the system refuses.
  explicit LargeBuffer(std::size_t size);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  void Free() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace glitchmill

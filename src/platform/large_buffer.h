#pragma once

#include <cstddef>
#include <cstdint>

namespace glitchmill {

// A large block of memory taken straight from the system, committed page by page on first
// touch, in large pages where the system offers them: a cache of a whole file then costs a few
// dozen page faults instead of thousands. Its bytes start undefined.
//
// Page faults cost far more than the bytes they bring, so the last buffer released (up to
// kRecycledSize) is kept and handed to the next request of the same size: a batch that opens
// the same file thousands of times touches fresh memory only once.
class LargeBuffer {
 public:
  static constexpr std::size_t kRecycledSize = std::size_t{64} << 20;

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
  // The system's side, one implementation per system. MapPages throws std::bad_alloc.
  static std::uint8_t* MapPages(std::size_t size);
  static void UnmapPages(std::uint8_t* data, std::size_t size) noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace glitchmill

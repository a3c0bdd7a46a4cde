#include <windows.h>

#include <new>

#include "platform/large_buffer.h"

namespace glitchmill {

std::uint8_t* LargeBuffer::MapPages(std::size_t size) {
  // Large pages need a privilege that ordinary users lack; plain committed pages serve.
  void* memory = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(memory);
}

void LargeBuffer::UnmapPages(std::uint8_t* data, std::size_t) noexcept {
  VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace glitchmill

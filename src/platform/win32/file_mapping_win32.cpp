#include <utility>

#include "platform/file_mapping.h"

namespace glitchmill {

// Never mapped here (see the header): the byte file reads its file instead.

FileMapping::~FileMapping() = default;

FileMapping::FileMapping(FileMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  guardSlot_ = std::exchange(other.guardSlot_, -1);
  return *this;
}

FileMapping FileMapping::Map(native::FileHandle, std::int64_t) noexcept { return {}; }

std::vector<FileMapping::LostRange> FileMapping::Unmap() noexcept { return {}; }

}  // namespace glitchmill

#include "patches/patch_source.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"

namespace glitchmill {

std::uint8_t PatchSource::ByteAt(std::int64_t offset) {
  if (offset < 0 || offset >= Size()) throw Failure(kInOutErrorKind, "Read beyond end of file");
  const std::int64_t start = offset / kBlock * kBlock;
  if (start != blockStart_) {
    block_.resize(static_cast<std::size_t>(kBlock));
    block_.resize(Read(start, block_.data(), block_.size()));
    blockStart_ = start;
  }
  const auto within = static_cast<std::size_t>(offset - start);
  if (within >= block_.size()) throw Failure(kInOutErrorKind, "Read beyond end of file");
  return block_[within];
}

std::size_t BytesPatchSource::Read(std::int64_t offset, std::uint8_t* into, std::size_t length) {
  if (offset < 0 || offset >= Size()) return 0;
  const std::size_t count = std::min(length, bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(into, bytes_.data() + offset, count);
  return count;
}

FilePatchSource::FilePatchSource(const std::string& path)
    : path_(path),
      handle_(native::OpenExistingForReading(path)),
      size_(native::FileSize(handle_.Get(), path_)) {}

std::size_t FilePatchSource::Read(std::int64_t offset, std::uint8_t* into, std::size_t length) {
  if (offset < 0 || offset >= size_) return 0;
  return native::ReadAt(handle_.Get(), into, length, offset, path_);
}

}  // namespace glitchmill

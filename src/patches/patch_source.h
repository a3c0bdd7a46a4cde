#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/native_io.h"

namespace glitchmill {

// The file a patch is made from or applied to, read in pieces. Reads past its end give fewer
// bytes, as a file does.
class PatchSource {
 public:
  virtual ~PatchSource() = default;
  virtual std::int64_t Size() const = 0;
  // Up to `length` bytes at `offset`; returns how many there were.
  virtual std::size_t Read(std::int64_t offset, std::uint8_t* into, std::size_t length) = 0;

  // One byte, which must lie within the source; read a block at a time.
  std::uint8_t ByteAt(std::int64_t offset);

 private:
  static constexpr std::int64_t kBlock = 1 << 16;
  std::vector<std::uint8_t> block_;
  std::int64_t blockStart_ = -1;
};

// A source held in memory (tests, small files).
class BytesPatchSource : public PatchSource {
 public:
  explicit BytesPatchSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t Read(std::int64_t offset, std::uint8_t* into, std::size_t length) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A source file, opened for reading until the object goes. Failures name the file.
class FilePatchSource : public PatchSource {
 public:
  explicit FilePatchSource(const std::string& path);

  FilePatchSource(const FilePatchSource&) = delete;
  FilePatchSource& operator=(const FilePatchSource&) = delete;

  std::int64_t Size() const override { return size_; }
  std::size_t Read(std::int64_t offset, std::uint8_t* into, std::size_t length) override;

 private:
  std::string path_;
  native::OwnedFile handle_;
  std::int64_t size_ = 0;
};

}  // namespace glitchmill

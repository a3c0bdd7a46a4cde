#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_io.h"

namespace glitchmill {

// An existing file read and changed one byte at a time, as fast as memory.
//
// Bytes live in blocks loaded on first touch and written back when evicted and on Close, so a
// run of a billion iterations makes no system call in steady state while every read still sees
// the previous write. A file that shrinks underneath us shows up as a read beyond its end, never
// as a crash. Failures name the file (kind "EInOutError").
class ByteFile {
 public:
  static constexpr int kBlockShift = 16;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  static constexpr std::size_t kDefaultCacheBudget = std::size_t{256} << 20;

  // `cacheBudget`: how many bytes of blocks stay loaded before the oldest is written back and
  // dropped; at least one block is always kept.
  explicit ByteFile(std::size_t cacheBudget = kDefaultCacheBudget);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Opens for reading and writing; the file must exist. Releases a file opened before.
  void OpenExisting(const std::string& path);
  bool IsOpen() const noexcept { return handle_ != native::kNoFile; }
  const std::string& Path() const noexcept { return path_; }
  // Size in bytes, measured when the file was opened; 0 when closed.
  std::int64_t Size() const noexcept { return size_; }

  // A negative position fails as a seek, a position at or past the end as a read beyond it.
  std::uint8_t ReadAt(std::int64_t position);
  // Positions as for ReadAt; the file never grows.
  void WriteAt(std::int64_t position, std::uint8_t value);

  // Writes back every changed byte and releases the file. "File not open" when it is not open;
  // a failed write-back still releases the file, then reports the failure.
  void Close();
  // Releases the file, writing back what it can and reporting nothing.
  void Release() noexcept;

 private:
  static constexpr std::uint64_t kBlockMask = kBlockSize - 1;

  std::uint8_t ReadSlow(std::int64_t position);
  void WriteSlow(std::int64_t position, std::uint8_t value);
  // The loaded block holding `position`, which lies inside the file.
  std::size_t LoadBlockOf(std::int64_t position);
  void EvictOldestBlock();
  void WriteBackBlock(std::size_t block);
  void WriteBackAll();
  void DropBlocks() noexcept;

  std::size_t cacheBudget_;
  native::FileHandle handle_ = native::kNoFile;
  std::string path_;
  std::int64_t size_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::vector<std::uint32_t> validLength_;  // bytes actually read into each block
  std::vector<std::uint8_t> dirty_;
  std::deque<std::size_t> loadOrder_;
  std::size_t loadedBytes_ = 0;
};

inline std::uint8_t ByteFile::ReadAt(std::int64_t position) {
  // One unsigned comparison rejects negative positions too.
  const auto offset = static_cast<std::uint64_t>(position);
  if (offset < static_cast<std::uint64_t>(size_)) {
    const std::size_t block = static_cast<std::size_t>(offset >> kBlockShift);
    const std::size_t within = static_cast<std::size_t>(offset & kBlockMask);
    if (blocks_[block] && within < validLength_[block]) return blocks_[block][within];
  }
  return ReadSlow(position);
}

inline void ByteFile::WriteAt(std::int64_t position, std::uint8_t value) {
  const auto offset = static_cast<std::uint64_t>(position);
  if (offset < static_cast<std::uint64_t>(size_)) {
    const std::size_t block = static_cast<std::size_t>(offset >> kBlockShift);
    const std::size_t within = static_cast<std::size_t>(offset & kBlockMask);
    if (blocks_[block] && within < validLength_[block]) {
      blocks_[block][within] = value;
      dirty_[block] = 1;
      return;
    }
  }
  WriteSlow(position, value);
}

}  // namespace glitchmill

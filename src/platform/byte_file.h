#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_mapping.h"
#include "platform/large_buffer.h"
#include "platform/native_io.h"

namespace glitchmill {

// An existing file read and changed one byte at a time, as fast as memory.
//
// Bytes live in blocks loaded on first touch into one large buffer, and are written back when
// evicted and on Close, so a run of a billion iterations makes no system call in steady state
// while every read still sees the previous write. A file that fits the cache budget is cached
// whole; a larger one cycles its blocks through the budget, oldest first. A budget of 0 caches
// nothing: each read and write goes to the file at once, which is cheapest when each block is
// touched about once. A file that shrinks underneath us shows up as a read beyond its end, never
// as a crash. Failures name the file (kind "EInOutError").
//
// A file cached whole is mapped instead where that is safe (`FileMapping`): its bytes are then
// the system's cache of the file itself, nothing is read in first or written back on Close, and
// a part of it lost to a file made shorter underneath, or to a failing disk, is reported by
// Close as lost bytes.
//
// Only the first `reach` bytes can be read and written; nothing is sized by the rest of the file,
// so a huge sparse file costs no more than its reachable part.
class ByteFile {
 public:
  static constexpr int kBlockShift = 16;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  static constexpr std::size_t kDefaultCacheBudget = std::size_t{256} << 20;
  static constexpr std::int64_t kDefaultReach = std::int64_t{1} << 31;

  // Bytes whose changes never reached the file: their block's write-back failed.
  struct LostBytes {
    std::int64_t First = 0;
    std::int64_t Count = 0;
  };

  // `cacheBudget`: how many bytes of blocks stay loaded before the oldest is written back and
  // reused; 0 for none.
  explicit ByteFile(std::size_t cacheBudget = kDefaultCacheBudget,
                    std::int64_t reach = kDefaultReach);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Opens for reading and writing; the file must exist. Releases a file opened before.
  void OpenExisting(const std::string& path);
  // The same with another cache budget from now on.
  void OpenExisting(const std::string& path, std::size_t cacheBudget) {
    cacheBudget_ = cacheBudget;
    OpenExisting(path);
  }
  bool IsOpen() const noexcept { return handle_.IsOpen(); }
  const std::string& Path() const noexcept { return path_; }
  // Size in bytes, measured when the file was opened; 0 when closed.
  std::int64_t Size() const noexcept { return size_; }

  // A negative position fails as a seek, a position at or past the end as a read beyond it.
  std::uint8_t ReadAt(std::int64_t position);
  // Positions as for ReadAt; the file never grows.
  void WriteAt(std::int64_t position, std::uint8_t value);

  // A hint that `position` will be touched soon; never fails, never loads anything.
  void Prefetch(std::int64_t position) const noexcept;

  // Hands the bytes at first, first + 1, ..., first + count - 1 to `change` in pieces that lie
  // in memory one after the other: change(std::uint8_t* bytes, std::size_t length) may rewrite
  // them and returns whether it did. Fails like ReadAt at the first position outside the file,
  // after the bytes before it were handed over.
  template <typename Change>
  void ChangeRange(std::int64_t first, std::int64_t count, Change&& change);

  // The bytes first .. first + count - 1 to be changed in place, when they all lie in memory
  // one after the other; nullptr otherwise. They count as changed from now on.
  std::uint8_t* BytesInMemory(std::int64_t first, std::int64_t count);

  // Takes disk space now for the bytes first .. first + count - 1 (within the file), so that a
  // full disk fails here rather than after bytes were changed.
  void Reserve(std::int64_t first, std::int64_t count);

  // Changes lost since the file was opened, in the order their write-backs failed; still there
  // after Close or Release.
  const std::vector<LostBytes>& Lost() const noexcept { return lost_; }

  // Writes back every changed byte and releases the file. "File not open" when it is not open;
  // a failed write-back still releases the file, then reports the failure.
  void Close();
  // Releases the file, writing back what it can and reporting nothing.
  void Release() noexcept;

 private:
  static constexpr std::uint64_t kBlockMask = kBlockSize - 1;

  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

  std::uint8_t ReadSlow(std::int64_t position);
  void WriteSlow(std::int64_t position, std::uint8_t value);
  // Checks `position` like a read, for a file without a cache.
  void CheckDirect(std::int64_t position) const;
  void ChangeRangeDirect(std::int64_t first, std::int64_t count,
                         const std::function<bool(std::uint8_t*, std::size_t)>& change);
  // Checks `position` like a read and returns its block, loaded.
  std::size_t LoadedBlockOf(std::int64_t position);
  std::size_t LoadBlock(std::size_t block);
  void WriteBackBlock(std::size_t block);
  void WriteBackAll();
  void DropBlocks() noexcept;
  // Reads every reachable block in order into the buffer; flat_ when all of them came whole.
  void LoadAllBlocks();
  // Serves every reachable block from the mapping.
  void UseMapping();

  std::size_t cacheBudget_;
  std::int64_t reachLimit_;
  native::OwnedFile handle_;
  std::string path_;
  std::int64_t size_ = 0;
  std::int64_t reach_ = 0;  // min(size_, reachLimit_): the bytes the fast paths serve
  std::vector<LostBytes> lost_;
  LargeBuffer slots_;
  FileMapping mapping_;  // when the file is cached whole through the system's own cache
  std::size_t slotCount_ = 0;
  std::size_t nextSlot_ = 0;                // the next slot to fill, in turn
  std::vector<std::size_t> slotBlock_;      // the block in each slot, or kNoBlock
  std::vector<std::uint8_t*> blockData_;    // each block's bytes, or null when not loaded
  std::vector<std::uint32_t> validLength_;  // bytes actually read into each block
  std::vector<std::uint8_t> dirty_;
  // When the budget holds every reachable block, they are read at once, in order, into one
  // buffer: a byte's address is then its position, with no block to look up.
  std::uint8_t* flat_ = nullptr;
  std::uint64_t flatSize_ = 0;  // 0 unless flat_
};

inline std::uint8_t ByteFile::ReadAt(std::int64_t position) {
  // One unsigned comparison rejects negative positions too.
  const auto offset = static_cast<std::uint64_t>(position);
  if (offset < flatSize_) return flat_[offset];
  if (offset < static_cast<std::uint64_t>(reach_)) {
    const std::size_t block = static_cast<std::size_t>(offset >> kBlockShift);
    const std::size_t within = static_cast<std::size_t>(offset & kBlockMask);
    if (blockData_[block] && within < validLength_[block]) return blockData_[block][within];
  }
  return ReadSlow(position);
}

inline void ByteFile::WriteAt(std::int64_t position, std::uint8_t value) {
  const auto offset = static_cast<std::uint64_t>(position);
  if (offset < flatSize_) {
    flat_[offset] = value;
    dirty_[static_cast<std::size_t>(offset >> kBlockShift)] = 1;
    return;
  }
  if (offset < static_cast<std::uint64_t>(reach_)) {
    const std::size_t block = static_cast<std::size_t>(offset >> kBlockShift);
    const std::size_t within = static_cast<std::size_t>(offset & kBlockMask);
    if (blockData_[block] && within < validLength_[block]) {
      blockData_[block][within] = value;
      dirty_[block] = 1;
      return;
    }
  }
  WriteSlow(position, value);
}

inline void ByteFile::Prefetch(std::int64_t position) const noexcept {
  const auto offset = static_cast<std::uint64_t>(position);
#if defined(__GNUC__) || defined(__clang__)
  if (offset < flatSize_) {
    __builtin_prefetch(flat_ + offset, 1);
    return;
  }
#endif
  if (offset >= static_cast<std::uint64_t>(reach_)) return;
  const std::uint8_t* data = blockData_[static_cast<std::size_t>(offset >> kBlockShift)];
#if defined(__GNUC__) || defined(__clang__)
  if (data != nullptr) __builtin_prefetch(data + (offset & kBlockMask), 1);
#else
  (void)data;
#endif
}

template <typename Change>
void ByteFile::ChangeRange(std::int64_t first, std::int64_t count, Change&& change) {
  if (slotCount_ == 0 && IsOpen()) {
    ChangeRangeDirect(first, count, change);
    return;
  }
  std::int64_t position = first;
  const std::int64_t end = first + count;
  while (position < end) {
    const std::size_t block = LoadedBlockOf(position);
    const auto within = static_cast<std::size_t>(position & static_cast<std::int64_t>(kBlockMask));
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(
        end - position, static_cast<std::int64_t>(validLength_[block] - within)));
    if (change(blockData_[block] + within, length)) dirty_[block] = 1;
    position += static_cast<std::int64_t>(length);
  }
}

}  // namespace glitchmill

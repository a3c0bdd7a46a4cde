#include "platform/byte_file.h"

#include <optional>

#include "platform/io_failure.h"

namespace glitchmill {

ByteFile::ByteFile(std::size_t cacheBudget, std::int64_t reach)
    : cacheBudget_(cacheBudget), reachLimit_(reach) {}

ByteFile::~ByteFile() { Release(); }

void ByteFile::OpenExisting(const std::string& path) {
  Release();
  native::OwnedFile file(native::OpenExistingForReadWrite(path));
  try {
    const std::int64_t size = native::FileSize(file.Get(), path);
    const std::int64_t reach = std::min(size, reachLimit_);
    const auto blockCount = static_cast<std::size_t>((reach + kBlockSize - 1) >> kBlockShift);
    // Without a cache every block stays unloaded, and every access takes the slow path.
    slotCount_ = cacheBudget_ == 0
                     ? 0
                     : std::min(blockCount, std::max<std::size_t>(1, cacheBudget_ / kBlockSize));
    const bool whole = slotCount_ != 0 && slotCount_ == blockCount;
    if (whole) mapping_ = FileMapping::Map(file.Get(), reach);
    if (!mapping_) slots_ = LargeBuffer(slotCount_ * kBlockSize);
    slotBlock_.assign(slotCount_, kNoBlock);
    blockData_.assign(blockCount, nullptr);
    validLength_.assign(blockCount, 0);
    dirty_.assign(blockCount, 0);
    nextSlot_ = 0;
    size_ = size;
    reach_ = reach;
    lost_.clear();
    handle_ = std::move(file);
    path_ = path;
    if (mapping_) {
      UseMapping();
    } else if (whole) {
      LoadAllBlocks();
    }
  } catch (...) {
    handle_.Close();
    DropBlocks();
    throw;
  }
}

void ByteFile::LoadAllBlocks() {
  const std::size_t got =
      native::ReadAt(handle_.Get(), slots_.data(), static_cast<std::size_t>(reach_), 0, path_);
  for (std::size_t block = 0; block < slotCount_; ++block) {
    const std::size_t start = block * kBlockSize;
    slotBlock_[block] = block;
    blockData_[block] = slots_.data() + start;
    // Short only when the file shrank after it was measured.
    validLength_[block] =
        static_cast<std::uint32_t>(got > start ? std::min(kBlockSize, got - start) : 0);
  }
  nextSlot_ = 0;
  if (got == static_cast<std::size_t>(reach_)) {
    flat_ = slots_.data();
    flatSize_ = static_cast<std::uint64_t>(reach_);
  }
}

void ByteFile::UseMapping() {
  for (std::size_t block = 0; block < slotCount_; ++block) {
    const std::size_t start = block * kBlockSize;
    slotBlock_[block] = block;
    blockData_[block] = mapping_.data() + start;
    validLength_[block] =
        static_cast<std::uint32_t>(std::min(kBlockSize, static_cast<std::size_t>(reach_) - start));
  }
  nextSlot_ = 0;
  flat_ = mapping_.data();
  flatSize_ = static_cast<std::uint64_t>(reach_);
}

std::uint8_t* ByteFile::BytesInMemory(std::int64_t first, std::int64_t count) {
  if (first < 0 || count <= 0 || static_cast<std::uint64_t>(first + count) > flatSize_)
    return nullptr;
  const auto firstBlock = static_cast<std::size_t>(first >> kBlockShift);
  const auto lastBlock = static_cast<std::size_t>((first + count - 1) >> kBlockShift);
  std::fill(dirty_.begin() + firstBlock, dirty_.begin() + lastBlock + 1, 1);
  return flat_ + first;
}

void ByteFile::CheckDirect(std::int64_t position) const {
  if (!IsOpen()) throw FileNotOpen();
  if (position < 0) throw SeekToNegativePosition(path_);
  if (position >= reach_) throw ReadBeyondEndOfFile(path_);
}

std::uint8_t ByteFile::ReadSlow(std::int64_t position) {
  if (slotCount_ == 0) {
    CheckDirect(position);
    std::uint8_t byte = 0;
    // Short only when the file shrank after it was opened.
    if (native::ReadAt(handle_.Get(), &byte, 1, position, path_) != 1)
      throw ReadBeyondEndOfFile(path_);
    return byte;
  }
  const std::size_t block = LoadedBlockOf(position);
  return blockData_[block][position & static_cast<std::int64_t>(kBlockMask)];
}

void ByteFile::WriteSlow(std::int64_t position, std::uint8_t value) {
  if (IsOpen() && position >= size_) throw CannotWriteFile(path_, "Position beyond end of file");
  if (slotCount_ == 0) {
    CheckDirect(position);
    native::WriteAt(handle_.Get(), &value, 1, position, path_);
    return;
  }
  const std::size_t block = LoadedBlockOf(position);
  blockData_[block][position & static_cast<std::int64_t>(kBlockMask)] = value;
  dirty_[block] = 1;
}

std::size_t ByteFile::LoadedBlockOf(std::int64_t position) {
  if (!IsOpen()) throw FileNotOpen();
  if (position < 0) throw SeekToNegativePosition(path_);
  if (position >= reach_) throw ReadBeyondEndOfFile(path_);
  const auto block = static_cast<std::size_t>(position >> kBlockShift);
  if (blockData_[block] == nullptr) LoadBlock(block);
  // Short only when the file shrank after it was opened.
  const auto within = static_cast<std::size_t>(position & static_cast<std::int64_t>(kBlockMask));
  if (within >= validLength_[block]) throw ReadBeyondEndOfFile(path_);
  return block;
}

std::size_t ByteFile::LoadBlock(std::size_t block) {
  const std::size_t slot = nextSlot_;
  const std::size_t evicted = slotBlock_[slot];
  if (evicted != kNoBlock) {
    WriteBackBlock(evicted);
    blockData_[evicted] = nullptr;
    validLength_[evicted] = 0;
    slotBlock_[slot] = kNoBlock;
  }
  std::uint8_t* data = slots_.data() + slot * kBlockSize;
  const std::int64_t start = static_cast<std::int64_t>(block) << kBlockShift;
  const auto wanted = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(kBlockSize), size_ - start));
  const std::size_t got = native::ReadAt(handle_.Get(), data, wanted, start, path_);
  slotBlock_[slot] = block;
  blockData_[block] = data;
  validLength_[block] = static_cast<std::uint32_t>(got);
  nextSlot_ = (slot + 1) % slotCount_;
  return block;
}

void ByteFile::WriteBackBlock(std::size_t block) {
  if (!dirty_[block]) return;
  if (mapping_) {
    // Its bytes are the file's already.
    dirty_[block] = 0;
    return;
  }
  const std::int64_t start = static_cast<std::int64_t>(block) << kBlockShift;
  // Either way the block is written back at most once: a failed one is lost, and said so.
  dirty_[block] = 0;
  try {
    native::WriteAt(handle_.Get(), blockData_[block], validLength_[block], start, path_);
  } catch (...) {
    lost_.push_back({start, static_cast<std::int64_t>(validLength_[block])});
    throw;
  }
}

void ByteFile::Reserve(std::int64_t first, std::int64_t count) {
  if (!IsOpen()) throw FileNotOpen();
  first = std::max<std::int64_t>(first, 0);
  count = std::min(count, size_ - first);
  native::ReserveSpace(handle_.Get(), first, count, path_);
}

void ByteFile::ChangeRangeDirect(std::int64_t first, std::int64_t count,
                                 const std::function<bool(std::uint8_t*, std::size_t)>& change) {
  std::vector<std::uint8_t> piece;
  std::int64_t position = first;
  const std::int64_t end = first + count;
  while (position < end) {
    CheckDirect(position);
    // Pieces end where blocks end, as with a cache.
    const auto toBlockEnd =
        static_cast<std::int64_t>(kBlockSize) - (position & static_cast<std::int64_t>(kBlockMask));
    const auto wanted =
        static_cast<std::size_t>(std::min({end - position, reach_ - position, toBlockEnd}));
    piece.resize(wanted);
    const std::size_t got = native::ReadAt(handle_.Get(), piece.data(), wanted, position, path_);
    if (got == 0) throw ReadBeyondEndOfFile(path_);
    if (change(piece.data(), got))
      native::WriteAt(handle_.Get(), piece.data(), got, position, path_);
    position += static_cast<std::int64_t>(got);
  }
}

void ByteFile::WriteBackAll() {
  // In file order, so the system sees one forward sweep. Every block is tried even after a
  // failure: a full disk for one block must not cost the others.
  std::optional<Failure> first;
  for (std::size_t block = 0; block < blockData_.size(); ++block) {
    if (blockData_[block] == nullptr || !dirty_[block]) continue;
    try {
      WriteBackBlock(block);
    } catch (const Failure& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

void ByteFile::DropBlocks() noexcept {
  mapping_.Unmap();
  slots_ = LargeBuffer();
  slotCount_ = 0;
  nextSlot_ = 0;
  slotBlock_ = {};
  blockData_ = {};
  validLength_ = {};
  dirty_ = {};
  size_ = 0;
  reach_ = 0;
  flat_ = nullptr;
  flatSize_ = 0;
}

void ByteFile::Close() {
  if (!IsOpen()) throw FileNotOpen();
  std::optional<Failure> failure;
  try {
    WriteBackAll();
  } catch (const Failure& writeFailure) {
    failure = writeFailure;
  }
  for (const FileMapping::LostRange& range : mapping_.Unmap()) {
    lost_.push_back({range.First, range.Count});
    if (!failure) {
      failure = CannotWriteFile(
          path_, "Changes to part of the file were lost: it was made shorter, or its disk failed, "
                 "while it was being written");
    }
  }
  const bool closed = handle_.Close();
  DropBlocks();
  if (failure) throw *failure;
  if (!closed) throw CannotWriteFile(path_, "The file could not be closed");
}

void ByteFile::Release() noexcept {
  if (!IsOpen()) return;
  try {
    WriteBackAll();
  } catch (...) {
    // Released silently by contract: the caller already reports a failure of its own.
  }
  try {
    for (const FileMapping::LostRange& range : mapping_.Unmap())
      lost_.push_back({range.First, range.Count});
  } catch (...) {
  }
  handle_.Close();
  DropBlocks();
}

}  // namespace glitchmill

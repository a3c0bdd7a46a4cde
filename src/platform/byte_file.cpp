#include "platform/byte_file.h"

#include <optional>

#include "platform/io_failure.h"

namespace glitchmill {

ByteFile::ByteFile(std::size_t cacheBudget) : cacheBudget_(std::max(cacheBudget, kBlockSize)) {}

ByteFile::~ByteFile() { Release(); }

void ByteFile::OpenExisting(const std::string& path) {
  Release();
  const native::FileHandle handle = native::OpenExistingForReadWrite(path);
  try {
    const std::int64_t size = native::FileSize(handle, path);
    const auto blockCount = static_cast<std::size_t>((size + kBlockSize - 1) >> kBlockShift);
    slotCount_ = std::min(blockCount, cacheBudget_ / kBlockSize);
    slots_ = LargeBuffer(slotCount_ * kBlockSize);
    slotBlock_.assign(slotCount_, kNoBlock);
    blockData_.assign(blockCount, nullptr);
    validLength_.assign(blockCount, 0);
    dirty_.assign(blockCount, 0);
    nextSlot_ = 0;
    size_ = size;
  } catch (...) {
    native::CloseFile(handle);
    DropBlocks();
    throw;
  }
  handle_ = handle;
  path_ = path;
}

std::uint8_t ByteFile::ReadSlow(std::int64_t position) {
  const std::size_t block = LoadedBlockOf(position);
  return blockData_[block][position & static_cast<std::int64_t>(kBlockMask)];
}

void ByteFile::WriteSlow(std::int64_t position, std::uint8_t value) {
  if (IsOpen() && position >= size_) throw CannotWriteFile(path_, "Position beyond end of file");
  const std::size_t block = LoadedBlockOf(position);
  blockData_[block][position & static_cast<std::int64_t>(kBlockMask)] = value;
  dirty_[block] = 1;
}

std::size_t ByteFile::LoadedBlockOf(std::int64_t position) {
  if (!IsOpen()) throw FileNotOpen();
  if (position < 0) throw SeekToNegativePosition(path_);
  if (position >= size_) throw ReadBeyondEndOfFile(path_);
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
  const std::size_t got = native::ReadAt(handle_, data, wanted, start, path_);
  slotBlock_[slot] = block;
  blockData_[block] = data;
  validLength_[block] = static_cast<std::uint32_t>(got);
  nextSlot_ = (slot + 1) % slotCount_;
  return block;
}

void ByteFile::WriteBackBlock(std::size_t block) {
  if (!dirty_[block]) return;
  const std::int64_t start = static_cast<std::int64_t>(block) << kBlockShift;
  native::WriteAt(handle_, blockData_[block], validLength_[block], start, path_);
  dirty_[block] = 0;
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
  slots_ = LargeBuffer();
  slotCount_ = 0;
  nextSlot_ = 0;
  slotBlock_ = {};
  blockData_ = {};
  validLength_ = {};
  dirty_ = {};
  size_ = 0;
}

void ByteFile::Close() {
  if (!IsOpen()) throw FileNotOpen();
  std::optional<Failure> failure;
  try {
    WriteBackAll();
  } catch (const Failure& writeFailure) {
    failure = writeFailure;
  }
  const bool closed = native::CloseFile(handle_);
  handle_ = native::kNoFile;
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
  native::CloseFile(handle_);
  handle_ = native::kNoFile;
  DropBlocks();
}

}  // namespace glitchmill

#include "platform/byte_file.h"

#include <algorithm>
#include <optional>

#include "platform/io_failure.h"

namespace glitchmill {

ByteFile::ByteFile(std::size_t cacheBudget) : cacheBudget_(std::max(cacheBudget, kBlockSize)) {}

ByteFile::~ByteFile() { Release(); }

void ByteFile::OpenExisting(const std::string& path) {
  Release();
  const native::FileHandle handle = native::OpenExistingForReadWrite(path);
  std::int64_t size = 0;
  try {
    size = native::FileSize(handle, path);
  } catch (...) {
    native::CloseFile(handle);
    throw;
  }
  const auto blockCount = static_cast<std::size_t>((size + kBlockSize - 1) >> kBlockShift);
  blocks_.resize(blockCount);
  validLength_.assign(blockCount, 0);
  dirty_.assign(blockCount, 0);
  handle_ = handle;
  path_ = path;
  size_ = size;
}

std::uint8_t ByteFile::ReadSlow(std::int64_t position) {
  if (!IsOpen()) throw FileNotOpen();
  if (position < 0) throw SeekToNegativePosition(path_);
  if (position >= size_) throw ReadBeyondEndOfFile(path_);
  const std::size_t block = LoadBlockOf(position);
  const auto within = static_cast<std::size_t>(position & static_cast<std::int64_t>(kBlockMask));
  // Short only when the file shrank after it was opened.
  if (within >= validLength_[block]) throw ReadBeyondEndOfFile(path_);
  return blocks_[block][within];
}

void ByteFile::WriteSlow(std::int64_t position, std::uint8_t value) {
  if (!IsOpen()) throw FileNotOpen();
  if (position < 0) throw SeekToNegativePosition(path_);
  if (position >= size_) throw CannotWriteFile(path_, "Position beyond end of file");
  const std::size_t block = LoadBlockOf(position);
  const auto within = static_cast<std::size_t>(position & static_cast<std::int64_t>(kBlockMask));
  if (within >= validLength_[block]) throw CannotWriteFile(path_, "Position beyond end of file");
  blocks_[block][within] = value;
  dirty_[block] = 1;
}

std::size_t ByteFile::LoadBlockOf(std::int64_t position) {
  const auto block = static_cast<std::size_t>(position >> kBlockShift);
  if (blocks_[block]) return block;
  while (!loadOrder_.empty() && loadedBytes_ + kBlockSize > cacheBudget_) EvictOldestBlock();
  const std::int64_t start = static_cast<std::int64_t>(block) << kBlockShift;
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(kBlockSize, size_ - start));
  auto data = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);
  const std::size_t got = native::ReadAt(handle_, data.get(), wanted, start, path_);
  blocks_[block] = std::move(data);
  validLength_[block] = static_cast<std::uint32_t>(got);
  loadOrder_.push_back(block);
  loadedBytes_ += kBlockSize;
  return block;
}

void ByteFile::EvictOldestBlock() {
  const std::size_t block = loadOrder_.front();
  WriteBackBlock(block);
  loadOrder_.pop_front();
  blocks_[block].reset();
  validLength_[block] = 0;
  loadedBytes_ -= kBlockSize;
}

void ByteFile::WriteBackBlock(std::size_t block) {
  if (!dirty_[block]) return;
  const std::int64_t start = static_cast<std::int64_t>(block) << kBlockShift;
  native::WriteAt(handle_, blocks_[block].get(), validLength_[block], start, path_);
  dirty_[block] = 0;
}

void ByteFile::WriteBackAll() {
  // In file order, so the system sees one forward sweep. Every block is tried even after a
  // failure: a full disk for one block must not cost the others.
  std::optional<Failure> first;
  for (std::size_t block = 0; block < blocks_.size(); ++block) {
    if (!blocks_[block] || !dirty_[block]) continue;
    try {
      WriteBackBlock(block);
    } catch (const Failure& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

void ByteFile::DropBlocks() noexcept {
  blocks_.clear();
  blocks_.shrink_to_fit();
  validLength_.clear();
  dirty_.clear();
  loadOrder_.clear();
  loadedBytes_ = 0;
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

#include "combos/combination_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file_operations.h"
#include "platform/io_failure.h"
#include "platform/path_parts.h"

namespace glitchmill {

CombinationRecord EncodeCombinationRecord(std::uint8_t old, std::uint8_t value,
                                          std::int32_t address) {
  const auto bits = static_cast<std::uint32_t>(address);
  return {old,
          value,
          0,
          0,
          static_cast<std::uint8_t>(bits),
          static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 24)};
}

void CombinationFileWriter::Create(const std::string& path) {
  replacement_.reset();
  auto replacement = std::make_unique<FileReplacement>(
      path, [path](std::string_view reason) { return CannotCreateFile(path, reason); });
  file_.Create(replacement->TemporaryPath(), path);
  replacement_ = std::move(replacement);
  created_ = true;
}

void CombinationFileWriter::Write(const CombinationRecord& record) {
  file_.Append(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

void CombinationFileWriter::Close() {
  try {
    file_.Close();
    if (replacement_) replacement_->Commit();
  } catch (...) {
    replacement_.reset();
    throw;
  }
  replacement_.reset();
}

void CombinationFileWriter::Abandon() {
  const bool open = file_.IsOpen();
  file_.Release();
  replacement_.reset();
  if (!open && !created_) throw FileNotOpen();
}

Combination DecodeCombinationRecord(const CombinationRecord& record) {
  const std::uint32_t address = record[4] | (record[5] << 8) | (record[6] << 16) |
                                (static_cast<std::uint32_t>(record[7]) << 24);
  return {record[0], record[1], address};
}

void CombinationFileReader::Open(const std::string& path) {
  Release();
  native::OwnedFile file(native::OpenExistingForReading(path));
  size_ = native::FileSize(file.Get(), path);
  handle_ = std::move(file);
  path_ = path;
  position_ = 0;
  buffered_ = consumed_ = 0;
  buffer_.resize(std::size_t{1} << 16);
}

Combination CombinationFileReader::Read() {
  if (!handle_.IsOpen()) throw FileNotOpen();
  CombinationRecord record{};
  std::size_t filled = 0;
  while (filled < record.size()) {
    if (consumed_ == buffered_) {
      const std::int64_t offset = position_ * static_cast<std::int64_t>(kCombinationRecordSize) +
                                  static_cast<std::int64_t>(filled);
      buffered_ = native::ReadAt(handle_.Get(), buffer_.data(), buffer_.size(), offset, path_);
      consumed_ = 0;
      if (buffered_ == 0) throw ReadBeyondEndOfFile(path_);
    }
    const std::size_t take = std::min(record.size() - filled, buffered_ - consumed_);
    std::memcpy(record.data() + filled, buffer_.data() + consumed_, take);
    consumed_ += take;
    filled += take;
  }
  ++position_;
  return DecodeCombinationRecord(record);
}

void CombinationFileReader::Close() {
  if (!handle_.IsOpen()) throw FileNotOpen();
  Release();
}

void CombinationFileReader::Release() noexcept {
  if (!handle_.IsOpen()) return;
  handle_.Close();
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void ReadCombinationFile(CombinationFileReader& reader, const std::string& path,
                         const std::function<void()>& opened,
                         const std::function<void(const Combination&)>& take,
                         const std::function<bool(std::int64_t, std::int64_t)>& goOn) {
  reader.Open(path);
  opened();
  // At least one read, so that an empty file says so.
  do {
    take(reader.Read());
  } while (reader.Position() < reader.RecordCount() &&
           (!goOn || goOn(reader.Position(), reader.RecordCount())));
  reader.Close();
}

std::string WithComboExtension(std::string_view path) {
  std::string name(path);
  if (ExtensionPart(path) != ".cmb") name += ".cmb";
  return name;
}

std::string FitComboExtension(std::string_view fileName, bool comboFilter) {
  const std::string extension = ExtensionPart(fileName);
  std::string stem(fileName.substr(0, fileName.size() - extension.size()));
  return comboFilter ? stem + ".cmb" : stem;
}

std::vector<Combination> ReadCombinationRows(const std::string& path) {
  std::vector<Combination> rows;
  CombinationFileReader reader;
  ReadCombinationFile(
      reader, path, [] {}, [&](const Combination& row) { rows.push_back(row); });
  return rows;
}

}  // namespace glitchmill

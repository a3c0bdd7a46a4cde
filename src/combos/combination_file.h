#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "engine/combination.h"
#include "platform/append_only_file.h"
#include "platform/file_replacement.h"
#include "platform/native_io.h"

namespace glitchmill {

// A combination file is a headerless sequence of 8-byte records, one per list row:
//   offset 0: old value, 1: new value, 2-3: two zero bytes, 4-7: address as a signed 32-bit
//   little-endian integer (addresses 80000000..FFFFFFFF are stored as negative numbers).
inline constexpr std::size_t kCombinationRecordSize = 8;
using CombinationRecord = std::array<std::uint8_t, kCombinationRecordSize>;

CombinationRecord EncodeCombinationRecord(std::uint8_t old, std::uint8_t value,
                                          std::int32_t address);
inline CombinationRecord EncodeCombinationRecord(const Combination& combination) {
  return EncodeCombinationRecord(combination.Old, combination.New,
                                 static_cast<std::int32_t>(combination.Address));
}

// Writes a combination file record by record. Failures name the file (kind "EInOutError").
// Records are fixed-size, so a file cut short would load as if it were whole: the records go to
// a temporary file beside it, which takes the file's place only once Close completed it. A save
// that fails part-way or is abandoned leaves an existing file exactly as it was, and no other.
class CombinationFileWriter {
 public:
  // Starts the file; an existing one is replaced only by Close.
  void Create(const std::string& path);
  void Write(const CombinationRecord& record);
  void Write(const Combination& combination) { Write(EncodeCombinationRecord(combination)); }
  // Completes the file and puts it in place. "File not open" when it is not open; when the last
  // write fails, nothing is put in place and the failure is reported.
  void Close();
  // For a save that failed or was stopped: releases the new records and puts nothing in place.
  // "File not open" only for a file that was never created; one that Close gave up on has had
  // its one report.
  void Abandon();

 private:
  AppendOnlyFile file_;
  std::unique_ptr<FileReplacement> replacement_;  // of the file created and not yet completed
  bool created_ = false;
};

// One record as read back: the address's 32 bits as they were stored.
Combination DecodeCombinationRecord(const CombinationRecord& record);

// Reads a combination file record by record, through a buffer. Opens for reading only, so a
// read-only file loads. Failures name the file (kind "EInOutError").
class CombinationFileReader {
 public:
  CombinationFileReader() = default;
  ~CombinationFileReader() { Release(); }
  CombinationFileReader(const CombinationFileReader&) = delete;
  CombinationFileReader& operator=(const CombinationFileReader&) = delete;

  void Open(const std::string& path);
  // Whole records in the file; bytes after the last whole record are never read.
  std::int64_t RecordCount() const {
    return size_ / static_cast<std::int64_t>(kCombinationRecordSize);
  }
  std::int64_t Position() const { return position_; }
  // The next record; "Read beyond end of file" when fewer than eight bytes are left.
  Combination Read();
  // "File not open" when it is not open.
  void Close();
  void Release() noexcept;

 private:
  native::OwnedFile handle_;
  std::string path_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;  // in records
  std::vector<std::uint8_t> buffer_;
  std::size_t buffered_ = 0;  // bytes in buffer_
  std::size_t consumed_ = 0;  // bytes of buffer_ already read
};

// Loads the combination file at `path` through `reader`, as every front end loads one: opens
// it, calls `opened` (where the window asks whether to clear its list first), hands each whole
// record to `take` in file order and closes the file. A file without a whole record fails with
// "Read beyond end of file" after `opened`, before any `take`. A failure is passed on with
// `reader` as it was left, open or not, for the caller's own closing step; the reader releases
// the file when it goes. `goOn`, when given, is asked with the records taken so far and their
// total before every record but the first; false stops there and closes the file.
void ReadCombinationFile(CombinationFileReader& reader, const std::string& path,
                         const std::function<void()>& opened,
                         const std::function<void(const Combination&)>& take,
                         const std::function<bool(std::int64_t, std::int64_t)>& goOn = {});

// Every row of the combination file at `path`, in file order, read as ReadCombinationFile reads
// it; its failures pass on.
std::vector<Combination> ReadCombinationRows(const std::string& path);

// The name a save under the combo filter writes: `path` with ".cmb" appended unless its
// extension is exactly ".cmb" (combos.CMB becomes combos.CMB.cmb).
std::string WithComboExtension(std::string_view path);
// The file-name box of the save dialog fitted to the chosen filter: the extension replaced by
// ".cmb" (added when there is none) under the combo filter, removed under any other.
std::string FitComboExtension(std::string_view fileName, bool comboFilter);

// Creates `path` and writes one record per combination of `rows`, in order; on a failure the
// file is removed and the failure passed on.
template <std::ranges::input_range Rows>
void WriteCombinationFile(const std::string& path, const Rows& rows) {
  CombinationFileWriter writer;
  writer.Create(path);
  try {
    for (const Combination& combination : rows) writer.Write(combination);
  } catch (...) {
    writer.Abandon();
    throw;
  }
  writer.Close();
}

}  // namespace glitchmill

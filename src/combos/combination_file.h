#pragma once

#include <array>
#include <cstdint>
#include <ranges>
#include <string>

#include "engine/combination.h"
#include "platform/append_only_file.h"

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
class CombinationFileWriter {
 public:
  // Creates the file or empties an existing one.
  void Create(const std::string& path) { file_.Create(path); }
  void Write(const CombinationRecord& record);
  void Write(const Combination& combination) { Write(EncodeCombinationRecord(combination)); }
  // "File not open" when it is not open; a failed write still releases the file.
  void Close() { file_.Close(); }
  void Release() noexcept { file_.Release(); }

 private:
  AppendOnlyFile file_;
};

// Creates `path` and writes one record per combination of `rows`, in order.
template <std::ranges::input_range Rows>
void WriteCombinationFile(const std::string& path, const Rows& rows) {
  CombinationFileWriter writer;
  writer.Create(path);
  for (const Combination& combination : rows) writer.Write(combination);
  writer.Close();
}

}  // namespace glitchmill

#include "narrowing/row_application.h"

#include "common/address_space.h"
#include "common/row_names.h"
#include "hex/hex_text.h"
#include "platform/byte_file.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"

namespace glitchmill {
namespace {

// A test run writes few bytes: a small cache, not the corruption run's large one.
constexpr std::size_t kRowWritingCache = std::size_t{4} << 20;

template <typename Positions>
void WriteEach(const std::string& path, std::span<const SearchedRow> rows,
               const Positions& positions) {
  ByteFile file(kRowWritingCache);
  file.OpenExisting(path);
  try {
    for (const std::size_t position : positions) {
      const Combination& change = rows[position].Change;
      file.WriteAt(static_cast<std::int64_t>(change.Address), change.New);
    }
  } catch (...) {
    file.Release();
    throw;
  }
  file.Close();
}

struct AllPositions {
  std::size_t count;
  struct Iterator {
    std::size_t position;
    std::size_t operator*() const { return position; }
    Iterator& operator++() {
      ++position;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return position != other.position; }
  };
  Iterator begin() const { return {0}; }
  Iterator end() const { return {count}; }
};

}  // namespace

void WriteRows(const std::string& path, std::span<const SearchedRow> rows) {
  WriteEach(path, rows, AllPositions{rows.size()});
}

void WriteRows(const std::string& path, std::span<const SearchedRow> rows,
               std::span<const std::size_t> subset) {
  WriteEach(path, rows, subset);
}

void WriteCopyWithRows(const std::string& source, const std::string& target,
                       std::span<const SearchedRow> rows, std::span<const std::size_t> subset) {
  // The copy and its rows are made under a temporary name and take the target's place together.
  FileReplacement replacement(target);
  try {
    CopyFileReplacing(source, replacement.TemporaryPath());
    WriteRows(replacement.TemporaryPath(), rows, subset);
  } catch (const Failure& failure) {
    throw replacement.NamingGivenPath(failure);
  }
  replacement.Commit();
}

void WriteTrialCopy(const std::string& source, const std::string& target,
                    std::span<const SearchedRow> rows, std::span<const std::size_t> subset) {
  try {
    CopyFileInPlace(source, target);
    WriteRows(target, rows, subset);
  } catch (...) {
    RemoveFile(target);
    throw;
  }
}

std::string RowOutsideFile(std::span<const SearchedRow> rows, std::int64_t size) {
  for (const SearchedRow& row : rows) {
    const auto address = static_cast<std::int64_t>(row.Change.Address);
    if (address > kHighestAddress) {
      return RowName(row.ListIndex, true) + " changes address " +
             FormatHex(address, 8) + ", beyond the addresses a corruption can reach.";
    }
    if (address >= size) {
      return RowName(row.ListIndex, true) + " changes address " +
             FormatHex(address, 8) + ", past the end of the source (" + std::to_string(size) + " bytes).";
    }
  }
  return {};
}

}  // namespace glitchmill

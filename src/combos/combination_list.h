#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "engine/combination.h"

namespace glitchmill {

enum class CombinationColumn { Old = 0, New = 1, Address = 2 };

// A combination as its three cells convert (ParseHex): the address may be negative.
struct CombinationValues {
  std::uint8_t Old = 0;
  std::uint8_t New = 0;
  std::int32_t Address = 0;
};

// The combination list: rows of three cells (old value, new value, address). Which rows are
// selected is the front end's business: operations on some rows take their indices.
//
// Rows that the program makes are kept as numbers, 12 bytes a row, and turned into text (upper
// case, zero-padded) only when a cell is read, so a run of millions of replacements stays small.
// Rows that the user types keep their cells exactly as typed (case included).
class CombinationList {
 public:
  std::size_t RowCount() const { return rows_.size(); }
  void Clear();

  // A row the program made.
  void Append(const Combination& combination);
  // A row the user typed: cells of hex digits already padded to 2, 2 and 8 characters.
  void AppendTyped(std::string old, std::string value, std::string address);

  std::string CellText(std::size_t row, CombinationColumn column) const;
  // Replaces one cell with text the user typed.
  void SetCellText(std::size_t row, CombinationColumn column, std::string text);
  // The row's cells converted. Throws the conversion failure for a cell that does not convert.
  CombinationValues Values(std::size_t row) const;

  // Removes the rows `rows` (indices in ascending order, each at most once); the others keep
  // their order.
  void RemoveRows(std::span<const std::size_t> rows);

 private:
  static constexpr std::uint8_t kTyped = 1;

  struct Row {
    // The address of a row the program made; the index of its texts in typedCells_ for a row
    // the user typed (kTyped).
    std::uint32_t addressOrTypedIndex;
    std::uint8_t old;
    std::uint8_t value;
    std::uint8_t flags;
    std::uint8_t reserved;
  };
  static_assert(sizeof(Row) <= 16, "rows made by a run must stay small");

  // A deque grows without copying what it holds, so a million rows never need twice their size.
  std::deque<Row> rows_;
  std::vector<std::array<std::string, 3>> typedCells_;
};

}  // namespace glitchmill

#include "combos/combination_list.h"

#include <algorithm>

#include "hex/hex_text.h"

namespace glitchmill {

void CombinationList::Clear() {
  rows_.clear();
  typedCells_.clear();
}

void CombinationList::Append(const Combination& combination) {
  rows_.push_back({combination.Address, combination.Old, combination.New, 0, 0});
}

void CombinationList::AppendTyped(std::string old, std::string value, std::string address) {
  typedCells_.push_back({std::move(old), std::move(value), std::move(address)});
  rows_.push_back({static_cast<std::uint32_t>(typedCells_.size() - 1), 0, 0, kTyped, 0});
}

std::string CombinationList::CellText(std::size_t row, CombinationColumn column) const {
  const Row& stored = rows_[row];
  if ((stored.flags & kTyped) != 0) {
    return typedCells_[stored.addressOrTypedIndex][static_cast<std::size_t>(column)];
  }
  switch (column) {
    case CombinationColumn::Old:
      return FormatHex(std::int32_t{stored.old}, 2);
    case CombinationColumn::New:
      return FormatHex(std::int32_t{stored.value}, 2);
    case CombinationColumn::Address:
      break;
  }
  return FormatHex(static_cast<std::int64_t>(stored.addressOrTypedIndex), 8);
}

void CombinationList::SetCellText(std::size_t row, CombinationColumn column, std::string text) {
  Row& stored = rows_[row];
  if ((stored.flags & kTyped) == 0) {
    typedCells_.push_back({CellText(row, CombinationColumn::Old),
                           CellText(row, CombinationColumn::New),
                           CellText(row, CombinationColumn::Address)});
    stored.addressOrTypedIndex = static_cast<std::uint32_t>(typedCells_.size() - 1);
    stored.flags |= kTyped;
  }
  typedCells_[stored.addressOrTypedIndex][static_cast<std::size_t>(column)] = std::move(text);
}

CombinationValues CombinationList::Values(std::size_t row) const {
  const Row& stored = rows_[row];
  if ((stored.flags & kTyped) == 0) {
    return {stored.old, stored.value, static_cast<std::int32_t>(stored.addressOrTypedIndex)};
  }
  const auto& cells = typedCells_[stored.addressOrTypedIndex];
  return {static_cast<std::uint8_t>(ParseHex(cells[0])),
          static_cast<std::uint8_t>(ParseHex(cells[1])), ParseHex(cells[2])};
}

void CombinationList::RemoveRows(std::span<const std::size_t> rows) {
  // One pass that moves every kept row to its place.
  std::size_t kept = 0;
  std::size_t next = 0;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (next < rows.size() && rows[next] == row) {
      ++next;
      continue;
    }
    rows_[kept++] = rows_[row];
  }
  rows_.resize(kept);
  // Typed texts of removed rows stay behind until the list is cleared; they are few.
}

}  // namespace glitchmill

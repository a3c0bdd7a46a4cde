#include "engine/row_keeping_outward_operations.h"

#include <algorithm>

namespace glitchmill {

void RowKeepingOutwardOperations::RemoveAddedCombinations(std::int64_t first, std::int64_t count) {
  const auto lost = [&](const Combination& row) {
    const auto address = static_cast<std::int64_t>(row.Address);
    return address >= first && address - first < count;
  };
  rows_.erase(
      std::remove_if(rows_.begin() + static_cast<std::ptrdiff_t>(addedFrom_), rows_.end(), lost),
      rows_.end());
}

}  // namespace glitchmill

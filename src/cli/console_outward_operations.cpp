#include "cli/console_outward_operations.h"

#include <algorithm>

namespace glitchmill {

void ConsoleOutwardOperations::RemoveAddedCombinations(std::int64_t first, std::int64_t count) {
  const auto lost = [&](const Combination& row) {
    const auto address = static_cast<std::int64_t>(row.Address);
    return address >= first && address - first < count;
  };
  rows_.erase(std::remove_if(rows_.begin() + static_cast<std::ptrdiff_t>(addedFrom_), rows_.end(), lost),
              rows_.end());
}

void ConsoleOutwardOperations::ShowMessage(const std::string& text) {
  messages_ << text << '\n' << std::flush;
}

}  // namespace glitchmill

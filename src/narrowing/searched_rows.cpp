#include "narrowing/searched_rows.h"

#include <algorithm>
#include <thread>

namespace glitchmill {

std::vector<SearchedRow> SearchedRows(const CombinationList& list,
                                      const std::vector<std::size_t>& rows) {
  std::vector<SearchedRow> searched;
  searched.reserve(rows.size());
  for (const std::size_t row : rows) {
    const CombinationValues values = list.Values(row);
    searched.push_back(
        {row, Combination{values.Old, values.New, static_cast<std::uint32_t>(values.Address)}});
  }
  return searched;
}

int DefaultSearchJobs() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::chrono::milliseconds TimeoutFromSeconds(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

}  // namespace glitchmill

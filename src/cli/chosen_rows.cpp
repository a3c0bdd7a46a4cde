#include "cli/chosen_rows.h"

#include <algorithm>
#include <numeric>

#include "combos/combination_file.h"
#include "common/failure.h"
#include "common/row_names.h"

namespace glitchmill {

bool LoadCombinationList(const std::string& path, CombinationList& list, std::ostream& messages) {
  try {
    CombinationFileReader reader;
    ReadCombinationFile(
        reader, path, [] {}, [&](const Combination& combination) { list.Append(combination); });
  } catch (const Failure& failure) {
    messages << ErrorReport(failure) << '\n';
    return false;
  }
  return true;
}

std::optional<std::vector<std::size_t>> ChosenRows(const std::vector<std::size_t>& given,
                                                   std::size_t rowCount, std::ostream& messages) {
  for (const std::size_t row : given) {
    if (row >= rowCount) {
      messages << "--rows: the file has " << rowCount << " rows, so there is no " << RowName(row)
               << '\n';
      return std::nullopt;
    }
  }
  std::vector<std::size_t> rows = given;
  if (rows.empty()) {
    rows.resize(rowCount);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace glitchmill

#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "combos/combination_list.h"

namespace glitchmill {

// Loads the combination file at `path` into `list`. False after printing the failure on
// `messages`.
bool LoadCombinationList(const std::string& path, CombinationList& list, std::ostream& messages);

// The rows that --rows chose, in row order and each once, whatever order they were given in;
// every row when none were. None after printing on `messages` that a row is not in the list.
std::optional<std::vector<std::size_t>> ChosenRows(const std::vector<std::size_t>& given,
                                                   std::size_t rowCount, std::ostream& messages);

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hunt/findings_file.h"

namespace glitchmill {

// The findings of one outcome and code.
struct OutcomeTableRow {
  std::string Outcome;
  std::optional<std::uint32_t> Code;
  std::uint64_t Findings = 0;
  std::uint64_t FirstRun = 0;
};

// One row per outcome and code among `findings`, in the order of their first runs.
std::vector<OutcomeTableRow> OutcomeTable(const std::vector<Finding>& findings);

// A code as a user reads it: a Windows exception code (0xC0000000 and up) in hexadecimal
// ("0xC0000005"), anything else in decimal; "-" for none.
std::string CodeText(const std::optional<std::uint32_t>& code);

}  // namespace glitchmill

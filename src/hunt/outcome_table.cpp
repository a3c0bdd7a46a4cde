#include "hunt/outcome_table.h"

#include <algorithm>
#include <cstdio>

namespace glitchmill {

std::vector<OutcomeTableRow> OutcomeTable(const std::vector<Finding>& findings) {
  std::vector<OutcomeTableRow> rows;
  for (const Finding& finding : findings) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OutcomeTableRow& row) {
      return row.Outcome == finding.Outcome && row.Code == finding.Code;
    });
    if (row == rows.end()) {
      rows.push_back({finding.Outcome, finding.Code, 1, finding.Run});
    } else {
      ++row->Findings;
      row->FirstRun = std::min(row->FirstRun, finding.Run);
    }
  }
  std::sort(rows.begin(), rows.end(), [](const OutcomeTableRow& a, const OutcomeTableRow& b) {
    return a.FirstRun < b.FirstRun;
  });
  return rows;
}

std::string CodeText(const std::optional<std::uint32_t>& code) {
  if (!code) return "-";
  if (*code < 0xC0000000u) return std::to_string(*code);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(*code));
  return text;
}

}  // namespace glitchmill

#include "recording_outward_operations.h"

#include "hex/hex_text.h"

namespace glitchmill::testing {

void RecordingOutwardOperations::HideMainWindow() {
  calls.push_back("hide");
  hidden = true;
}

void RecordingOutwardOperations::ShowMainWindow() {
  calls.push_back("show");
  hidden = false;
}

void RecordingOutwardOperations::BeginListUpdate() {
  calls.push_back("begin");
  addedFrom = rows.size();
}

void RecordingOutwardOperations::RemoveAddedCombinations(std::int64_t first, std::int64_t count) {
  calls.push_back("take back " + FormatHex(first, 8) + " " + FormatHex(count, 8));
  std::erase_if(rows, [&, index = std::size_t{0}](const Combination& row) mutable {
    const auto address = static_cast<std::int64_t>(row.Address);
    return index++ >= addedFrom && address >= first && address - first < count;
  });
}

void RecordingOutwardOperations::EndListUpdate() {
  calls.push_back("end");
  if (failEndListUpdate) failEndListUpdate();
}

void RecordingOutwardOperations::ClearCombinations() {
  calls.push_back("clear");
  rows.clear();
  addedFrom = 0;
}

void RecordingOutwardOperations::AddCombination(const Combination& combination) {
  if (failAddCombination) failAddCombination(rows.size());
  calls.push_back("row " + FormatHex(combination.Old, 2) + " " + FormatHex(combination.New, 2) +
                  " " + FormatHex(static_cast<std::int64_t>(combination.Address), 8));
  rows.push_back(combination);
}

void RecordingOutwardOperations::ShowRangeCount(std::int32_t count) {
  calls.push_back("count " + std::to_string(count));
}

void RecordingOutwardOperations::ShowProgress(std::int64_t done, std::int64_t /*count*/) {
  progress = done;
}

bool RecordingOutwardOperations::CancelRequested() const {
  return cancelFrom >= 0 && progress >= cancelFrom;
}

void RecordingOutwardOperations::MarkPathsCompleted(bool includeTarget) {
  calls.push_back(includeTarget ? "yellow source+target" : "yellow source");
}

void RecordingOutwardOperations::DrawNewTargetName() { calls.push_back("new target name"); }

void RecordingOutwardOperations::ShowMessage(const std::string& text) {
  calls.push_back("box: " + text);
}

std::vector<std::string> RecordingOutwardOperations::Messages() const {
  std::vector<std::string> messages;
  for (const auto& call : calls) {
    if (call.rfind("box: ", 0) == 0) messages.push_back(call.substr(5));
  }
  return messages;
}

}  // namespace glitchmill::testing

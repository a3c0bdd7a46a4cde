#include "engine/corruption_log.h"

namespace glitchmill {
namespace {

void AppendHex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

void CorruptionLog::Create(const std::string& targetPath) {
  file_.Create(PathFor(targetPath));
  file_.WriteLine("Corruption process initialized...");
}

void CorruptionLog::Copying(const std::string& source, const std::string& target) {
  file_.WriteLine("Copying file \"" + source + "\" to \"" + target + "\"...");
}

void CorruptionLog::Opening() { file_.WriteLine("Opening file..."); }

void CorruptionLog::EnteringLoop() { file_.WriteLine("Entering processing loop..."); }

void CorruptionLog::Replaced(std::uint8_t old, std::uint8_t value, std::int64_t address) {
  entry_.assign("Replaced \"$");
  AppendHex(entry_, old, 2);
  entry_ += "\" with \"$";
  AppendHex(entry_, value, 2);
  entry_ += "\" at address $";
  AppendHex(entry_, static_cast<std::uint64_t>(address), 8);
  entry_ += "...";
  file_.WriteLine(entry_);
}

void CorruptionLog::Mismatch(std::int64_t address, std::uint8_t old) {
  entry_.assign("Value at address $");
  AppendHex(entry_, static_cast<std::uint64_t>(address), 8);
  entry_ += " ($";
  AppendHex(entry_, old, 2);
  entry_ += ") doesn't meet search conditions...";
  file_.WriteLine(entry_);
}

void CorruptionLog::Closing() { file_.WriteLine("Closing File..."); }

void CorruptionLog::Completed() {
  file_.Write("Corruption process completed successfully!");
  file_.Close();
}

void CorruptionLog::Failed(const Failure& failure) {
  file_.Write(ErrorReport(failure));
  file_.Close();
}

}  // namespace glitchmill

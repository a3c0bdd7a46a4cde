#include "engine/corruption_log.h"

#include <string_view>

namespace glitchmill {
namespace {

// `digits` upper-case hexadecimal digits of `value` at `out`.
void PutHex(char* out, std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int k = digits - 1; k >= 0; --k, value >>= 4) out[k] = kDigits[value & 0xF];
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
  // The entry's fixed text with its digits put in: a million entries cost little more than
  // their bytes.
  static constexpr std::string_view kPattern = "Replaced \"$00\" with \"$00\" at address $00000000...";
  static constexpr std::size_t kOld = kPattern.find('$') + 1;
  static constexpr std::size_t kValue = kPattern.find('$', kOld) + 1;
  static constexpr std::size_t kAddress = kPattern.find('$', kValue) + 1;
  char entry[kPattern.size()];
  kPattern.copy(entry, kPattern.size());
  PutHex(entry + kOld, old, 2);
  PutHex(entry + kValue, value, 2);
  PutHex(entry + kAddress, static_cast<std::uint64_t>(address), 8);
  file_.WriteAsciiLine({entry, sizeof entry});
}

void CorruptionLog::Mismatch(std::int64_t address, std::uint8_t old) {
  static constexpr std::string_view kPattern =
      "Value at address $00000000 ($00) doesn't meet search conditions...";
  static constexpr std::size_t kAddress = kPattern.find('$') + 1;
  static constexpr std::size_t kOld = kPattern.find('$', kAddress) + 1;
  char entry[kPattern.size()];
  kPattern.copy(entry, kPattern.size());
  PutHex(entry + kAddress, static_cast<std::uint64_t>(address), 8);
  PutHex(entry + kOld, old, 2);
  file_.WriteAsciiLine({entry, sizeof entry});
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

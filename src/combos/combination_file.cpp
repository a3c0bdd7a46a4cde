#include "combos/combination_file.h"

#include <string_view>

namespace glitchmill {

CombinationRecord EncodeCombinationRecord(std::uint8_t old, std::uint8_t value,
                                          std::int32_t address) {
  const auto bits = static_cast<std::uint32_t>(address);
  return {old,
          value,
          0,
          0,
          static_cast<std::uint8_t>(bits),
          static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 24)};
}

void CombinationFileWriter::Write(const CombinationRecord& record) {
  file_.Append(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

}  // namespace glitchmill

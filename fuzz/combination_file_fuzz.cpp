// A combination file of any bytes, loaded the way both front ends load one.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "combos/combination_file.h"
#include "combos/combination_list.h"
#include "common/failure.h"
#include "fuzz_check.h"
#include "hex/hex_text.h"

namespace {

using namespace glitchmill;

// In memory where the system offers it: the fuzzer writes this file millions of times.
std::string ScratchPath() {
  const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return folder + "/glitchmill-fuzz-" + std::to_string(::getpid()) + ".cmb";
}

std::uint32_t LittleEndianAt(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CombinationList list;
  CombinationFileReader reader;
  try {
    ReadCombinationFile(
        reader, path, [] {}, [&](const Combination& combination) { list.Append(combination); });
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == "EInOutError");
    // The one failure a readable file can give: no whole record at all.
    FUZZ_CHECK(size < kCombinationRecordSize);
    FUZZ_CHECK(failure.Message() == "Read beyond end of file \"" + path + "\"");
    reader.Release();
    return 0;
  }
  FUZZ_CHECK(list.RowCount() == size / kCombinationRecordSize);
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    const std::uint8_t* record = data + row * kCombinationRecordSize;
    const CombinationValues values = list.Values(row);
    FUZZ_CHECK(values.Old == record[0] && values.New == record[1]);
    FUZZ_CHECK(static_cast<std::uint32_t>(values.Address) == LittleEndianAt(record + 4));
    FUZZ_CHECK(list.CellText(row, CombinationColumn::Address) == FormatHex(values.Address, 8));
  }
  return 0;
}

// A patch of any bytes, read as IPS and as BPS against a small fixed source: either it reads, and
// its bytes are in address order, one per address, within what a patch can reach, or it fails
// as a patch failure; never anything else.

#include <cstdint>
#include <vector>

#include "common/failure.h"
#include "fuzz_check.h"
#include "patches/bps_patch.h"
#include "patches/ips_patch.h"
#include "patches/patch_exchange.h"

namespace {

using namespace glitchmill;

void CheckOrdered(const std::vector<PatchedByte>& bytes, std::int64_t end) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    FUZZ_CHECK(bytes[k].Address >= 0 && bytes[k].Address < end);
    if (k > 0) FUZZ_CHECK(bytes[k - 1].Address < bytes[k].Address);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> patch(data, size);
  std::vector<std::uint8_t> file(64);
  for (std::size_t k = 0; k < file.size(); ++k) file[k] = static_cast<std::uint8_t>(k * 5);
  try {
    const IpsPatch ips = DecodeIpsPatch(patch);
    CheckOrdered(ips.Bytes, (std::int64_t{1} << 24) + 0x10000);
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == kPatchErrorKind);
  }
  try {
    BytesPatchSource source(file);
    const BpsPatch bps = DecodeBpsPatch(patch, source);
    CheckOrdered(bps.Bytes, 64);
    for (const PatchedByte& byte : bps.Bytes) FUZZ_CHECK(byte.Value != file[byte.Address]);
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == kPatchErrorKind || failure.Kind() == kInOutErrorKind);
  }
  try {
    BytesPatchSource source(file);
    const ImportedPatch imported = ImportPatch(patch, source);
    for (const Combination& row : imported.Rows) {
      FUZZ_CHECK(row.Address < 64);
      FUZZ_CHECK(row.Old == file[row.Address] && row.New != row.Old);
    }
  } catch (const Failure& failure) {
    FUZZ_CHECK(failure.Kind() == kPatchErrorKind || failure.Kind() == kInOutErrorKind);
  }
  return 0;
}

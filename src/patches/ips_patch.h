#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "patches/patch_source.h"
#include "patches/patched_byte.h"

namespace glitchmill {

// IPS: "PATCH", then records of a 3-byte big-endian offset, a 2-byte big-endian length and that
// many bytes (length 0: a 2-byte count and one byte written that many times), then "EOF",
// optionally followed by the 3-byte size the target is cut to.
inline constexpr std::int64_t kIpsAddressLimit = std::int64_t{1} << 24;

// The patch that sets `bytes` (in address order, one per address): neighbouring bytes share a
// record, a run of one value becomes a repeat record where that is shorter. A record never
// starts at 454F46, which reads as "EOF": such a record starts a byte earlier, with the byte
// the target has there (from `source` unless `bytes` sets it). An address from 16 MiB up fails,
// naming the first one.
std::vector<std::uint8_t> EncodeIpsPatch(std::span<const PatchedByte> bytes, PatchSource& source);

struct IpsPatch {
  // In address order, one per address: where records overlap, the later one's byte.
  std::vector<PatchedByte> Bytes;
  std::optional<std::int64_t> TruncatedTo;
  // The bytes set from `keepBelow` up (see DecodeIpsPatch): how many, from where to where; 0 and
  // -1 when there are none.
  std::int64_t BytesBeyond = 0;
  std::int64_t FirstBeyond = -1;
  std::int64_t LastBeyond = -1;
};

// Fails (kind kPatchErrorKind) for anything that is not one whole IPS patch. Bytes set at
// `keepBelow` and above are counted, never held: a small patch of repeat records can set 16 MiB
// of a file it was not made for.
IpsPatch DecodeIpsPatch(std::span<const std::uint8_t> patch,
                        std::int64_t keepBelow = kIpsAddressLimit + 0xFFFF);

}  // namespace glitchmill

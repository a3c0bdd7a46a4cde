#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/address_space.h"
#include "patches/patch_source.h"
#include "patches/patched_byte.h"

namespace glitchmill {

// BPS: "BPS1", the source's, the target's and the metadata's sizes, the metadata, then actions
// that build the target in order (SourceRead, TargetRead, SourceCopy, TargetCopy), then the
// CRC32s of the source, of the target and of the patch before them. Numbers are BPS varints.

// The patch that turns `source` into the same file with `bytes` set (in address order, one per
// address, all within the source): the source where nothing changes, the new bytes where they do.
std::vector<std::uint8_t> EncodeBpsPatch(std::span<const PatchedByte> bytes, PatchSource& source);

// Appends `value` as a BPS number: seven bits a byte, low first, the last byte marked by its
// high bit, each continuation counting one more (so every number has one spelling).
void AppendBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value);

struct BpsPatch {
  std::int64_t SourceSize = 0;
  std::int64_t TargetSize = 0;
  // Where the target differs from the source, in address order, within both files and below
  // the limit asked for (80000000 at most): what a combination can say.
  std::vector<PatchedByte> Bytes;
  // The target's bytes that differ from the source (or lie past its end) beyond that: how many,
  // and from where to where; 0 and -1 when there are none.
  std::int64_t BytesBeyond = 0;
  std::int64_t FirstBeyond = -1;
  std::int64_t LastBeyond = -1;
};

// Checks the patch's own CRC32, that `source` is the file it was made for (its size and CRC32:
// "This patch is for another source file.") and the target it builds against its CRC32. Fails
// (kind kPatchErrorKind) for anything that is not one whole, sound BPS patch. Bytes that differ
// at `keepBelow` and above are counted in BytesBeyond, never held.
BpsPatch DecodeBpsPatch(std::span<const std::uint8_t> patch, PatchSource& source,
                        std::int64_t keepBelow = kHighestAddress + 1);

}  // namespace glitchmill

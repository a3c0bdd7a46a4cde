#include "patches/bps_patch.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/address_space.h"
#include "common/failure.h"
#include "patches/crc32.h"
#include "patches/patch_reader.h"

namespace glitchmill {
namespace {

constexpr std::uint8_t kMagic[] = {'B', 'P', 'S', '1'};
constexpr std::size_t kFooterSize = 12;
// A combination's address is at most kHighestAddress: a byte from there on cannot be a row.
constexpr std::int64_t kCombinationLimit = kHighestAddress + 1;
constexpr std::size_t kPiece = std::size_t{1} << 20;
// What a patch may make this process hold of the target it builds, besides the source.
constexpr std::size_t kMostHeld = std::size_t{1} << 30;

enum Action : std::uint64_t { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };

void PutCrc(std::vector<std::uint8_t>& out, std::uint32_t crc) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(crc >> (8 * k)));
}

std::string Crc32Text(std::uint32_t crc) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int k = 7; k >= 0; --k, crc >>= 4) text[static_cast<std::size_t>(k)] = kDigits[crc & 0xF];
  return text;
}

[[noreturn]] void Bad(const std::string& why) {
  throw Failure(kPatchErrorKind, "This is not a sound BPS patch: " + why + ".");
}

// Feeds the source's bytes from `first` to `end` to `take(bytes, length)`, a piece at a time,
// through one buffer allocated once, however many pieces are asked for.
class SourcePieces {
 public:
  explicit SourcePieces(PatchSource& source)
      : source_(source), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kPiece)) {}

  template <typename Take>
  void ForEach(std::int64_t first, std::int64_t end, Take take) {
    while (first < end) {
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - first, kPiece));
      const std::size_t got = source_.Read(first, buffer_.get(), wanted);
      if (got == 0) throw Failure(kInOutErrorKind, "Read beyond end of file");
      take(buffer_.get(), got);
      first += static_cast<std::int64_t>(got);
    }
  }

 private:
  PatchSource& source_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

template <typename Take>
void ForEachSourcePiece(PatchSource& source, std::int64_t first, std::int64_t end, Take take) {
  SourcePieces(source).ForEach(first, end, take);
}

// The bytes the actions wrote so far, where they did not read the source in place: stretches
// of output offsets with their bytes. Anything else of the target is the source's own byte.
class WrittenBytes {
 public:
  void Append(std::int64_t offset, const std::uint8_t* values, std::size_t count) {
    if (stretches_.empty() || stretches_.back().End != offset) {
      stretches_.push_back({offset, offset, bytes_.size()});
    }
    if (count > kMostHeld - bytes_.size()) Bad("it builds more new bytes than can be held");
    bytes_.insert(bytes_.end(), values, values + count);
    stretches_.back().End += static_cast<std::int64_t>(count);
  }

  std::uint8_t At(std::int64_t offset, PatchSource& source) const {
    const auto after = std::upper_bound(
        stretches_.begin(), stretches_.end(), offset,
        [](std::int64_t wanted, const Stretch& stretch) { return wanted < stretch.First; });
    if (after != stretches_.begin()) {
      const Stretch& stretch = *std::prev(after);
      if (offset < stretch.End)
        return bytes_[stretch.Data + static_cast<std::size_t>(offset - stretch.First)];
    }
    return source.ByteAt(offset);
  }

 private:
  struct Stretch {
    std::int64_t First;
    std::int64_t End;
    std::size_t Data;
  };
  std::vector<Stretch> stretches_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

void AppendBpsNumber(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(0x80 | low);
      return;
    }
    out.push_back(low);
    --value;
  }
}

std::vector<std::uint8_t> EncodeBpsPatch(std::span<const PatchedByte> bytes, PatchSource& source) {
  const std::int64_t size = source.Size();
  std::vector<std::uint8_t> patch(std::begin(kMagic), std::end(kMagic));
  AppendBpsNumber(patch, static_cast<std::uint64_t>(size));
  AppendBpsNumber(patch, static_cast<std::uint64_t>(size));
  AppendBpsNumber(patch, 0);
  const auto action = [&](Action command, std::int64_t length) {
    AppendBpsNumber(patch, (static_cast<std::uint64_t>(length - 1) << 2) | command);
  };
  std::int64_t position = 0;
  for (std::size_t k = 0; k < bytes.size();) {
    if (bytes[k].Address < position || bytes[k].Address >= size) {
      throw Failure(kPatchErrorKind, "A patch can only change bytes of its source.");
    }
    if (bytes[k].Address > position) action(kSourceRead, bytes[k].Address - position);
    std::size_t end = k + 1;
    while (end < bytes.size() && bytes[end].Address == bytes[end - 1].Address + 1) ++end;
    action(kTargetRead, static_cast<std::int64_t>(end - k));
    for (std::size_t n = k; n < end; ++n) patch.push_back(bytes[n].Value);
    position = bytes[end - 1].Address + 1;
    k = end;
  }
  if (position < size) action(kSourceRead, size - position);

  Crc32 sourceCrc;
  Crc32 targetCrc;
  std::size_t next = 0;  // the first of `bytes` not yet passed
  std::int64_t at = 0;
  ForEachSourcePiece(source, 0, size, [&](const std::uint8_t* piece, std::size_t length) {
    sourceCrc.AddPiece(piece, length);
    const std::int64_t end = at + static_cast<std::int64_t>(length);
    if (next == bytes.size() || bytes[next].Address >= end) {
      targetCrc.AddPiece(piece, length);
    } else {
      std::vector<std::uint8_t> changed(piece, piece + length);
      for (; next < bytes.size() && bytes[next].Address < end; ++next) {
        changed[static_cast<std::size_t>(bytes[next].Address - at)] = bytes[next].Value;
      }
      targetCrc.AddPiece(changed.data(), changed.size());
    }
    at = end;
  });
  PutCrc(patch, sourceCrc.Value());
  PutCrc(patch, targetCrc.Value());
  Crc32 patchCrc;
  patchCrc.Add(patch.data(), patch.size());
  PutCrc(patch, patchCrc.Value());
  return patch;
}

namespace {

std::uint32_t CrcAt(std::span<const std::uint8_t> patch, std::size_t offset) {
  std::uint32_t crc = 0;
  for (int k = 3; k >= 0; --k) crc = crc << 8 | patch[offset + static_cast<std::size_t>(k)];
  return crc;
}

// The three sizes and the metadata before the actions; the reader then stands at the first
// action.
void ReadSizes(PatchReader& reader, BpsPatch& result) {
  const auto size = [&](const char* what) {
    const std::uint64_t value = reader.BpsNumber();
    if (value > static_cast<std::uint64_t>(INT64_MAX / 2))
      reader.Refuse(std::string("its ") + what + " is impossibly large");
    return static_cast<std::int64_t>(value);
  };
  result.SourceSize = size("source size");
  result.TargetSize = size("target size");
  const std::int64_t metadata = size("metadata size");
  if (metadata > static_cast<std::int64_t>(reader.Left()))
    reader.Refuse("its metadata runs off its end");
  reader.Take(static_cast<std::size_t>(metadata), "its metadata");
}

// Refuses a source other than the one the patch was made for: another size, or other bytes
// than the CRC32 it expects.
void CheckSource(PatchSource& source, std::int64_t expectedSize, std::uint32_t expectedCrc) {
  const std::int64_t sourceSize = source.Size();
  if (expectedSize != sourceSize) {
    throw Failure(kPatchErrorKind,
                  "This patch is for another source file: it was made for one of " +
                      std::to_string(expectedSize) + " bytes, this one has " +
                      std::to_string(sourceSize) + ".");
  }
  Crc32 sourceCrc;
  ForEachSourcePiece(source, 0, sourceSize, [&](const std::uint8_t* piece, std::size_t length) {
    sourceCrc.AddPiece(piece, length);
  });
  // The patch's own CRC32 held, so the CRC32 it expects is the one it was made with.
  if (sourceCrc.Value() != expectedCrc) {
    throw Failure(kPatchErrorKind,
                  "This patch is for another source file: this one has the size it was made for, "
                  "but other bytes (CRC32 " +
                      Crc32Text(sourceCrc.Value()) + ", the patch expects " +
                      Crc32Text(expectedCrc) + ").");
  }
}

// Runs a patch's actions, building the target within the source's size (what rows can say)
// and taking what differs from the source; what lies past the source's end is only counted.
class TargetBuilder {
 public:
  TargetBuilder(PatchReader& reader, PatchSource& source, BpsPatch& result, std::int64_t keepBelow)
      : reader_(reader),
        source_(source),
        result_(result),
        importable_(std::min({source.Size(), kCombinationLimit, keepBelow})),
        built_(std::min(result.TargetSize, source.Size())),
        pieces_(source) {}

  // Runs every action; the target's length they make.
  std::int64_t Build() {
    while (!reader_.AtEnd()) {
      const std::uint64_t data = reader_.BpsNumber();
      const std::uint64_t lengthBits = data >> 2;
      if (lengthBits >= static_cast<std::uint64_t>(result_.TargetSize - output_))
        Bad("an action runs past the target's end");
      const auto length = static_cast<std::int64_t>(lengthBits) + 1;
      switch (data & 3) {
        case kSourceRead:
          SourceRead(length);
          break;
        case kTargetRead:
          TargetRead(length);
          break;
        case kSourceCopy:
          SourceCopy(length);
          break;
        case kTargetCopy:
          TargetCopy(length);
          break;
      }
    }
    return output_;
  }

  std::uint32_t TargetCrc() const { return targetCrc_.Value(); }

 private:
  // How much of an action of `length` bytes at the output is built.
  std::size_t BuiltPart(std::int64_t length) const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(built_ - output_, 0, length));
  }

  // The next `count` target bytes, all below the built part: their CRC, how they differ from the
  // source there, and kept for copies from the target.
  void Produce(const std::uint8_t* values, std::size_t count) {
    targetCrc_.Add(values, count);
    // Byte by byte through the source's block in memory: steps are mostly a few bytes each.
    for (std::size_t k = 0; k < count; ++k) {
      const std::int64_t address = output_ + static_cast<std::int64_t>(k);
      if (source_.ByteAt(address) == values[k]) continue;
      if (address < importable_) {
        result_.Bytes.push_back({address, values[k]});
      } else {
        if (result_.BytesBeyond == 0) result_.FirstBeyond = address;
        ++result_.BytesBeyond;
        result_.LastBeyond = address;
      }
    }
    written_.Append(output_, values, count);
    output_ += static_cast<std::int64_t>(count);
  }

  // A copy's start, moved by the signed distance the patch gives, within 0 to `limit`.
  void MoveBy(std::int64_t& offset, std::int64_t limit, const char* what) {
    const std::uint64_t data = reader_.BpsNumber();
    const auto distance =
        static_cast<std::int64_t>(std::min<std::uint64_t>(data >> 1, INT64_MAX / 4));
    offset += (data & 1) != 0 ? -distance : distance;
    if (offset < 0 || offset > limit) Bad(std::string("a copy starts outside the ") + what);
  }

  void SourceRead(std::int64_t length) {
    if (output_ + length > source_.Size()) Bad("it reads past the source's end");
    // The source's own bytes: nothing differs, nothing is kept.
    pieces_.ForEach(output_, output_ + length, [&](const std::uint8_t* piece, std::size_t count) {
      targetCrc_.AddPiece(piece, count);
    });
    output_ += length;
  }

  void TargetRead(std::int64_t length) {
    const std::size_t part = BuiltPart(length);
    if (static_cast<std::uint64_t>(length) > reader_.Left()) Bad("its new bytes run off its end");
    const std::uint8_t* bytes = reader_.Take(static_cast<std::size_t>(length), "new bytes");
    if (part > 0) Produce(bytes, part);
    output_ += length - static_cast<std::int64_t>(part);
  }

  void SourceCopy(std::int64_t length) {
    const std::size_t part = BuiltPart(length);
    MoveBy(sourceRelative_, source_.Size(), "source");
    if (sourceRelative_ + length > source_.Size()) Bad("a copy reads past the source's end");
    for (std::size_t done = 0; done < part;) {
      const std::size_t step = std::min(part - done, kPiece);
      made_.resize(step);
      const std::int64_t from = sourceRelative_ + static_cast<std::int64_t>(done);
      for (std::size_t k = 0; k < step; ++k)
        made_[k] = source_.ByteAt(from + static_cast<std::int64_t>(k));
      Produce(made_.data(), step);
      done += step;
    }
    sourceRelative_ += length;
    output_ += length - static_cast<std::int64_t>(part);
  }

  void TargetCopy(std::int64_t length) {
    const std::size_t part = BuiltPart(length);
    MoveBy(targetRelative_, output_, "target built so far");
    if (targetRelative_ >= output_) Bad("a copy reads target bytes not yet built");
    // A copy may read the bytes it writes (a repeated pattern); only bytes below the built part
    // are ever read, since the copy starts below where it writes.
    for (std::size_t done = 0; done < part;) {
      const std::size_t step = std::min(part - done, kPiece);
      made_.resize(step);
      const std::int64_t start = output_;
      for (std::size_t k = 0; k < step; ++k) {
        const std::int64_t from = targetRelative_ + static_cast<std::int64_t>(done + k);
        made_[k] = from < start ? written_.At(from, source_)
                                : made_[static_cast<std::size_t>(from - start)];
      }
      Produce(made_.data(), step);
      done += step;
    }
    targetRelative_ += length;
    output_ += length - static_cast<std::int64_t>(part);
  }

  PatchReader& reader_;
  PatchSource& source_;
  BpsPatch& result_;
  std::int64_t importable_;
  std::int64_t built_;
  SourcePieces pieces_;
  std::vector<std::uint8_t> made_;  // the new bytes of one step, before they are produced
  WrittenBytes written_;
  Crc32 targetCrc_;
  std::int64_t output_ = 0;
  std::int64_t sourceRelative_ = 0;
  std::int64_t targetRelative_ = 0;
};

}  // namespace

BpsPatch DecodeBpsPatch(std::span<const std::uint8_t> patch, PatchSource& source,
                        std::int64_t keepBelow) {
  if (patch.size() < sizeof kMagic ||
      !std::equal(std::begin(kMagic), std::end(kMagic), patch.begin())) {
    Bad("it does not start with \"BPS1\"");
  }
  // The magic, three sizes of a byte each and the three CRC32s at the least.
  if (patch.size() < sizeof kMagic + 3 + kFooterSize) {
    Bad("at " + std::to_string(patch.size()) + " bytes it is too short to be one; it is cut short");
  }
  const std::size_t actionsEnd = patch.size() - kFooterSize;
  Crc32 ownCrc;
  ownCrc.Add(patch.data(), patch.size() - 4);
  if (ownCrc.Value() != CrcAt(patch, patch.size() - 4)) Bad("its own CRC32 differs; it is damaged");

  PatchReader reader(patch, sizeof kMagic, actionsEnd, "a sound BPS patch");
  BpsPatch result;
  ReadSizes(reader, result);
  CheckSource(source, result.SourceSize, CrcAt(patch, actionsEnd));
  const std::int64_t sourceSize = source.Size();

  // Rows say bytes within the source below 80000000 and no others: a target longer than both is
  // refused before any action runs, and what lies past the source's end is counted, never
  // built (the patch's own CRC32 has vouched for the actions that build it).
  if (result.TargetSize > std::max(sourceSize, kCombinationLimit)) {
    throw Failure(kPatchErrorKind,
                  "This patch builds a file of " + std::to_string(result.TargetSize) +
                      " bytes, longer than the source (" + std::to_string(sourceSize) +
                      " bytes) and than the 2 GiB combinations reach.");
  }
  TargetBuilder builder(reader, source, result, keepBelow);
  if (builder.Build() != result.TargetSize) Bad("its actions build a target of another size");
  if (result.TargetSize > sourceSize) {
    // Past the source's end every byte is one the source lacks.
    const std::int64_t first = sourceSize;
    if (result.BytesBeyond == 0) result.FirstBeyond = first;
    result.BytesBeyond += result.TargetSize - first;
    result.LastBeyond = result.TargetSize - 1;
  } else if (builder.TargetCrc() != CrcAt(patch, actionsEnd + 4)) {
    Bad("the target it builds fails its CRC32");
  }
  return result;
}

}  // namespace glitchmill

#include "patches/patch_exchange.h"

#include <algorithm>
#include <cctype>

#include "common/address_space.h"
#include "common/ascii_case.h"
#include "common/failure.h"
#include "common/row_names.h"
#include "hex/hex_text.h"
#include "patches/bps_patch.h"
#include "patches/ips_patch.h"
#include "platform/file_operations.h"
#include "platform/file_replacement.h"
#include "platform/io_failure.h"
#include "platform/native_io.h"
#include "platform/path_parts.h"

namespace glitchmill {
namespace {

// A combination's address is at most kHighestAddress: a byte from there on cannot be a row.
constexpr std::int64_t kCombinationLimit = kHighestAddress + 1;
constexpr std::int64_t kLargestPatch = std::int64_t{1} << 30;

std::string Hex(std::int64_t value) { return FormatHex(value, 8); }

std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The bytes that cannot be combinations, said once.
void SayLeftOut(ImportedPatch& imported, std::int64_t count, std::int64_t first,
                std::int64_t last) {
  if (count == 0) return;
  imported.LeftOut.push_back(Plural(count, "changed byte", "changed bytes") + " from " +
                             Hex(first) + " to " + Hex(last) +
                             " cannot be combinations (past the source's end or from 80000000 up) "
                             "and were left out.");
}

void SayShorter(ImportedPatch& imported, std::int64_t size) {
  imported.LeftOut.push_back("The patch also cuts the file to " + std::to_string(size) +
                             " bytes, which combinations cannot say.");
}

}  // namespace

std::optional<PatchFormat> PatchFormatNamed(std::string_view name) {
  const std::string lower = AsciiLowercase(name);
  if (lower == "ips") return PatchFormat::Ips;
  if (lower == "bps") return PatchFormat::Bps;
  return std::nullopt;
}

std::optional<PatchFormat> PatchFormatOfPath(std::string_view path) {
  const std::string extension = ExtensionPart(path);
  if (extension.empty()) return std::nullopt;
  return PatchFormatNamed(std::string_view(extension).substr(1));
}

PatchFileChoice ChoosePatchFile(std::string_view typed, PatchFormat chosen) {
  if (const auto named = PatchFormatOfPath(typed)) return {std::string(typed), *named};
  return {std::string(typed) + (chosen == PatchFormat::Bps ? ".bps" : ".ips"), chosen};
}

RowsAsBytes BytesOfRows(const CombinationList& list, std::span<const std::size_t> rows,
                        PatchSource& source) {
  struct Written {
    std::int64_t Address;
    std::size_t Row;
    std::uint8_t Old;
    std::uint8_t New;
  };
  std::vector<Written> written;  // in row order
  written.reserve(rows.size());
  for (const std::size_t row : rows) {
    const CombinationValues values = list.Values(row);
    if (values.Address < 0 || values.Address >= source.Size()) {
      throw Failure(kPatchErrorKind, RowName(row, true) + " writes address " + Hex(values.Address) +
                                         ", outside the source (" + std::to_string(source.Size()) +
                                         " bytes): a patch can only change the source's bytes.");
    }
    written.push_back({values.Address, row, values.Old, values.New});
  }
  // In address order the source is read once, front to back, however the rows are ordered; the
  // later row at an address wins, as when the rows are applied in order.
  std::stable_sort(written.begin(), written.end(),
                   [](const Written& a, const Written& b) { return a.Address < b.Address; });
  RowsAsBytes result;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const Written& one = written[k];
    if (source.ByteAt(one.Address) != one.Old) {
      if (result.Mismatches == 0 || one.Row < result.FirstMismatchRow)
        result.FirstMismatchRow = one.Row;
      ++result.Mismatches;
    }
    if (k + 1 < written.size() && written[k + 1].Address == one.Address) continue;
    result.Bytes.push_back({one.Address, one.New});
  }
  return result;
}

std::string MismatchWarning(const RowsAsBytes& rows) {
  if (rows.Mismatches == 0) return {};
  return "Warning: " +
         Plural(static_cast<std::int64_t>(rows.Mismatches), "row expects", "rows expect") +
         " another byte than the source holds (the first: " + RowName(rows.FirstMismatchRow) +
         "). The patch was written all the same.";
}

std::vector<std::uint8_t> EncodePatch(PatchFormat format, std::span<const PatchedByte> bytes,
                                      PatchSource& source) {
  return format == PatchFormat::Ips ? EncodeIpsPatch(bytes, source) : EncodeBpsPatch(bytes, source);
}

ImportedPatch ImportPatch(std::span<const std::uint8_t> patch, PatchSource& source) {
  ImportedPatch imported;
  const std::int64_t size = source.Size();
  // Rows say bytes within the source below the highest address's end, whatever the format.
  const std::int64_t importable = std::min(size, kCombinationLimit);
  const auto take = [&](const PatchedByte& byte) {
    imported.Rows.push_back(
        {source.ByteAt(byte.Address), byte.Value, static_cast<std::uint32_t>(byte.Address)});
  };
  const std::string_view start(reinterpret_cast<const char*>(patch.data()),
                               std::min<std::size_t>(patch.size(), 5));
  if (start.starts_with("BPS1")) {
    const BpsPatch read = DecodeBpsPatch(patch, source, importable);
    for (const PatchedByte& byte : read.Bytes) take(byte);
    SayLeftOut(imported, read.BytesBeyond, read.FirstBeyond, read.LastBeyond);
    if (read.TargetSize < read.SourceSize) SayShorter(imported, read.TargetSize);
    return imported;
  }
  if (!start.starts_with("PATCH")) {
    throw Failure(kPatchErrorKind, "This is neither an IPS nor a BPS patch.");
  }
  const IpsPatch read = DecodeIpsPatch(patch, importable);
  for (const PatchedByte& byte : read.Bytes) {
    // A byte the patch sets to what the source holds changes nothing.
    if (source.ByteAt(byte.Address) != byte.Value) take(byte);
  }
  SayLeftOut(imported, read.BytesBeyond, read.FirstBeyond, read.LastBeyond);
  if (read.TruncatedTo && *read.TruncatedTo < size) SayShorter(imported, *read.TruncatedTo);
  // A size after "EOF" cuts the file; one past the source's end would cut nothing.
  if (read.TruncatedTo && *read.TruncatedTo > size) {
    imported.LeftOut.push_back(
        "The patch gives the file a size of " + std::to_string(*read.TruncatedTo) +
        " bytes after \"EOF\", more than the source's " + std::to_string(size) +
        ": it is for a longer file, and that size was left out.");
  }
  return imported;
}

std::vector<std::uint8_t> ReadPatchFile(const std::string& path) {
  const native::OwnedFile file(native::OpenExistingForReading(path));
  const std::int64_t size = native::FileSize(file.Get(), path);
  if (size > kLargestPatch) {
    throw Failure(kPatchErrorKind, "\"" + path + "\" is too large to be a patch.");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  bytes.resize(native::ReadAt(file.Get(), bytes.data(), bytes.size(), 0, path));
  return bytes;
}

void WritePatchFile(const std::string& path, std::span<const std::uint8_t> patch) {
  // Written beside the old patch and renamed over it: a patch that could not be written whole
  // leaves the old one as it was.
  FileReplacement replacement(
      path, [path](std::string_view reason) { return CannotCreateFile(path, reason); });
  native::OwnedFile file(native::CreateEmpty(replacement.TemporaryPath()));
  try {
    native::WriteAt(file.Get(), patch.data(), patch.size(), 0, replacement.TemporaryPath());
  } catch (const Failure& failure) {
    throw replacement.NamingGivenPath(failure);
  }
  if (!file.Close()) {
    throw Failure(kInOutErrorKind, "Cannot write to file \"" + path + "\".");
  }
  replacement.Commit();
}

}  // namespace glitchmill

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "combos/combination_list.h"
#include "patches/patch_source.h"
#include "patches/patched_byte.h"

namespace glitchmill {

// Combinations to patches and back, as every front end does it.

enum class PatchFormat { Ips, Bps };

// "ips" or "bps", in any case.
std::optional<PatchFormat> PatchFormatNamed(std::string_view name);
// The format a file name asks for: its extension ".ips" or ".bps", in any case; none otherwise.
std::optional<PatchFormat> PatchFormatOfPath(std::string_view path);

// Where a patch is saved and in which format, from the name typed and the format chosen (the
// save dialog's filter): a typed ".ips" or ".bps" decides the format, so that the file is what
// its name says; any other name gets the chosen format's extension added.
struct PatchFileChoice {
  std::string Path;
  PatchFormat Format;
};
PatchFileChoice ChoosePatchFile(std::string_view typed, PatchFormat chosen);

// What the rows `rows` of `list` (ascending) write, as Apply All writes them: each row's new
// value at its address, a later row at the same address winning; in address order. A cell that
// does not convert fails with its conversion failure; a row outside the source fails naming it.
struct RowsAsBytes {
  std::vector<PatchedByte> Bytes;
  // Rows whose old value is not the byte the source holds (a patch of another file's rows).
  std::size_t Mismatches = 0;
  std::size_t FirstMismatchRow = 0;
};
RowsAsBytes BytesOfRows(const CombinationList& list, std::span<const std::size_t> rows,
                        PatchSource& source);

// "Warning: {n} row(s) expect another byte than the source holds (the first: row {r}). The patch
// was written all the same." Empty when there is none.
std::string MismatchWarning(const RowsAsBytes& rows);

std::vector<std::uint8_t> EncodePatch(PatchFormat format, std::span<const PatchedByte> bytes,
                                      PatchSource& source);

// A patch read against its source: one combination per byte it changes (old value from the
// source), in address order, and what could not become a combination, said in a sentence each.
struct ImportedPatch {
  std::vector<Combination> Rows;
  std::vector<std::string> LeftOut;
};
// IPS or BPS, told by its first bytes. Fails (kind kPatchErrorKind) for anything else.
ImportedPatch ImportPatch(std::span<const std::uint8_t> patch, PatchSource& source);

// The whole file; fails naming it. A patch larger than 1 GiB is refused before it is read.
std::vector<std::uint8_t> ReadPatchFile(const std::string& path);
// Writes the file whole or not at all: a failed write removes it.
void WritePatchFile(const std::string& path, std::span<const std::uint8_t> patch);

}  // namespace glitchmill

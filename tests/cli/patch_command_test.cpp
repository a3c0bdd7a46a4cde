#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "combos/combination_file.h"
#include "patches/bps_patch.h"
#include "patches/ips_patch.h"
#include "patches/patch_exchange.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A sparse source whose bytes at `marks` hold their low address byte plus one; rows of it.
class PatchCommandTest : public ::testing::Test {
 protected:
  void MakeSource(std::uint64_t size, const std::vector<std::int64_t>& marks) {
    source = folder.File("game.rom");
    marks_ = marks;
    testing::WriteBytes(source, {});
    std::filesystem::resize_file(source, size);
    std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
    for (const std::int64_t mark : marks) {
      file.seekp(mark);
      file.put(static_cast<char>(SourceByte(mark)));
    }
  }
  std::uint8_t SourceByte(std::int64_t address) const {
    return std::find(marks_.begin(), marks_.end(), address) != marks_.end()
               ? static_cast<std::uint8_t>(address + 1)
               : 0;
  }

  testing::ChildResult Cli(std::vector<std::string> arguments) {
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string());
  }

  std::uint8_t ByteOf(const std::string& path, std::int64_t address) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(address);
    return static_cast<std::uint8_t>(file.get());
  }

  testing::TemporaryFolder folder;
  std::string source;
  std::vector<std::int64_t> marks_;
};

TEST_F(PatchCommandTest, PatchesWriteWhatApplyAllWritesAndImportBackAsItsChanges) {
  struct Case {
    const char* name;
    const char* format;
    std::uint64_t size;
    std::vector<std::pair<std::int64_t, std::uint8_t>> rows;  // address, new value
  };
  std::vector<std::pair<std::int64_t, std::uint8_t>> run;
  for (std::int64_t a = 0x300; a < 0x300 + 40; ++a) run.emplace_back(a, 0x5A);
  const Case cases[] = {
      {"one byte", "ips", 4096, {{0x10, 0x42}}},
      {"one byte", "bps", 4096, {{0x10, 0x42}}},
      {"neighbours and a row written twice", "ips", 4096, {{5, 1}, {6, 2}, {5, 3}, {9, 4}}},
      {"neighbours and a row written twice", "bps", 4096, {{5, 1}, {6, 2}, {5, 3}, {9, 4}}},
      {"a run of one value", "ips", 4096, run},
      {"the last address IPS reaches", "ips", std::uint64_t{1} << 25, {{0xFFFFFF, 7}}},
      {"where \"EOF\" would be read", "ips", 0x500000, {{0x454F46, 1}, {0x454F47, 2}}},
#ifndef _WIN32
      // Windows' copy writes every byte of a sparse file: 2 GiB of zeros for "apply".
      {"a 2 GiB sparse source", "bps", std::uint64_t{2} << 30, {{0, 1}, {0x7FFFFFFF, 2}}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.format);
    std::vector<std::int64_t> marks;
    for (const auto& [address, value] : c.rows) marks.push_back(address);
    marks.push_back(0x454F45 < static_cast<std::int64_t>(c.size) ? 0x454F45 : 1);
    MakeSource(c.size, marks);
    std::vector<Combination> rows;
    std::map<std::int64_t, std::uint8_t> last;
    for (const auto& [address, value] : c.rows) {
      rows.push_back({SourceByte(address), value, static_cast<std::uint32_t>(address)});
      last[address] = value;
    }
    WriteCombinationFile(folder.File("run.cmb"), rows);

    const auto applied = Cli({"apply", "run.cmb", "--source", source, "--target", "applied.rom"});
    ASSERT_EQ(applied.exitStatus, 0) << applied.err;
    const std::string patchPath = folder.File(std::string("run.") + c.format);
    const auto exported =
        Cli({"export", "run.cmb", "--source", source, "--format", c.format, "--out", patchPath});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(exported.out, patchPath + "\n");
    EXPECT_EQ(exported.err, "");

    // The patch changes exactly what Apply All changed.
    const Bytes patch = ReadPatchFile(patchPath);
    FilePatchSource file(source);
    std::map<std::int64_t, std::uint8_t> patched;
    if (std::string(c.format) == "ips") {
      for (const PatchedByte& byte : DecodeIpsPatch(patch).Bytes) {
        if (byte.Value != SourceByte(byte.Address)) patched[byte.Address] = byte.Value;
      }
    } else {
      for (const PatchedByte& byte : DecodeBpsPatch(patch, file).Bytes)
        patched[byte.Address] = byte.Value;
    }
    std::map<std::int64_t, std::uint8_t> changed;
    for (const auto& [address, value] : last) {
      EXPECT_EQ(ByteOf(folder.File("applied.rom"), address), value) << address;
      if (value != SourceByte(address)) changed[address] = value;
    }
    EXPECT_EQ(patched, changed);

    // And reads back as one combination per change, in address order.
    const auto imported = Cli({"import", patchPath, "--source", source, "--out", "back.cmb"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(imported.out, std::to_string(changed.size()) + "\n");
    std::vector<Combination> back;
    CombinationFileReader reader;
    ReadCombinationFile(
        reader, folder.File("back.cmb"), [] {},
        [&](const Combination& row) { back.push_back(row); });
    std::vector<Combination> expected;
    for (const auto& [address, value] : changed) {
      expected.push_back({SourceByte(address), value, static_cast<std::uint32_t>(address)});
    }
    EXPECT_EQ(back, expected);
  }
}

TEST_F(PatchCommandTest, WhatAPatchCannotSayOrTheWrongSourceIsToldAndNothingIsWritten) {
  MakeSource(std::uint64_t{1} << 25, {});
  WriteCombinationFile(folder.File("far.cmb"),
                       std::vector<Combination>{{0, 1, 0x10}, {0, 2, 0x1000000}});
  const auto ips =
      Cli({"export", "far.cmb", "--source", source, "--format", "ips", "--out", "far.ips"});
  EXPECT_EQ(ips.exitStatus, 1);
  EXPECT_NE(ips.err.find("01000000"), std::string::npos) << ips.err;
  EXPECT_NE(ips.err.find("Export as BPS instead."), std::string::npos) << ips.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("far.ips")));

  // Rows of another file: written all the same, with a warning.
  WriteCombinationFile(folder.File("other.cmb"),
                       std::vector<Combination>{{9, 1, 0x10}, {9, 2, 0x11}});
  const auto warned =
      Cli({"export", "other.cmb", "--source", source, "--format", "bps", "--out", "other.bps"});
  EXPECT_EQ(warned.exitStatus, 0);
  EXPECT_EQ(warned.err,
            "Warning: 2 rows expect another byte than the source holds (the first: row 0 (counted "
            "from 0)). The "
            "patch was written all the same.\n");

  // The patch made for this source, read against another.
  testing::WriteBytes(folder.File("other.rom"), Bytes(100, 0));
  const auto wrong =
      Cli({"import", "other.bps", "--source", folder.File("other.rom"), "--out", "back.cmb"});
  EXPECT_EQ(wrong.exitStatus, 1);
  EXPECT_EQ(wrong.err,
            "Exception caught. \nEPatchError: This patch is for another source file: it was made "
            "for one of 33554432 bytes, this one has 100.\n");
  EXPECT_FALSE(std::filesystem::exists(folder.File("back.cmb")));

  // Rows outside the source are refused.
  WriteCombinationFile(folder.File("outside.cmb"), std::vector<Combination>{{0, 1, 0x7FFFFFF0}});
  const auto outside =
      Cli({"export", "outside.cmb", "--source", source, "--format", "bps", "--out", "o.bps"});
  EXPECT_EQ(outside.exitStatus, 1);
  EXPECT_NE(outside.err.find("Row 0 (counted from 0) writes address 7FFFFFF0, outside the source"),
            std::string::npos)
      << outside.err;
}

TEST_F(PatchCommandTest, ThePatchsNameGivesItsFormatAndAFormatThatDisagreesIsRefused) {
  MakeSource(64, {});
  WriteCombinationFile(folder.File("run.cmb"), std::vector<Combination>{{0x10, 0xAA, 0x10}});
  struct Case {
    std::vector<std::string> format;  // --format and its value, or nothing
    std::string out;
    int exitStatus;
    const char* starts;  // the first bytes of the patch written, or of the usage error
  };
  const Case cases[] = {
      {{}, "a.ips", 0, "PATCH"},
      {{}, "b.BPS", 0, "BPS1"},
      {{"--format", "bps"}, "c.bps", 0, "BPS1"},
      {{"--format", "ips"}, "d.patch", 0, "PATCH"},
      {{"--format", "bps"}, "broken.ips", 2, "--format bps disagrees with --out \"broken.ips\""},
      {{}, "e.patch", 2, "--format is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::vector<std::string> arguments = {"export", "run.cmb", "--source", source, "--out", c.out};
    arguments.insert(arguments.end(), c.format.begin(), c.format.end());
    const auto result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    if (c.exitStatus == 0) {
      const Bytes patch = testing::ReadBytes(folder.File(c.out));
      EXPECT_EQ(std::string(patch.begin(), patch.begin() + std::strlen(c.starts)), c.starts);
    } else {
      EXPECT_EQ(result.err.rfind(c.starts, 0), 0u) << result.err;
      EXPECT_FALSE(std::filesystem::exists(folder.File(c.out)));
    }
  }
}

TEST_F(PatchCommandTest, BytesPastTheSourceAreLeftOutAndSaidSo) {
  MakeSource(16, {});
  // A size after "EOF" larger than the source: not a cut, and said.
  testing::WriteBytes(folder.File("grow.ips"),
                      {'P', 'A', 'T', 'C', 'H', 0, 0, 2, 0, 1, 0x42, 'E', 'O', 'F', 0, 0, 0x20});
  const auto grown = Cli({"import", "grow.ips", "--source", source, "--out", "grow.cmb"});
  EXPECT_EQ(grown.exitStatus, 0) << grown.err;
  EXPECT_EQ(grown.err,
            "The patch gives the file a size of 32 bytes after \"EOF\", more than the source's 16: "
            "it is for a longer file, and that size was left out.\n");

  // An IPS patch writing 0x0E..0x11 over a 16-byte source: two bytes fit, two do not.
  Bytes patch = {'P', 'A', 'T', 'C', 'H', 0, 0, 0x0E, 0, 4, 1, 2, 3, 4, 'E', 'O', 'F'};
  testing::WriteBytes(folder.File("long.ips"), patch);
  const auto imported = Cli({"import", "long.ips", "--source", source, "--out", "back.cmb"});
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(imported.out, "2\n");
  EXPECT_EQ(imported.err,
            "2 changed bytes from 00000010 to 00000011 cannot be combinations (past the source's "
            "end or from 80000000 up) and were left out.\n");
}

}  // namespace
}  // namespace glitchmill

#include "patches/bps_patch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failure.h"
#include "patches/crc32.h"
#include "patches/patch_exchange.h"
#include "support/full_disk.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 13 + 1);
  return bytes;
}

void PutCrc(Bytes& patch, std::uint32_t crc) {
  for (int k = 0; k < 4; ++k) patch.push_back(static_cast<std::uint8_t>(crc >> (8 * k)));
}

std::uint32_t CrcOf(const Bytes& bytes) {
  Crc32 crc;
  crc.Add(bytes.data(), bytes.size());
  return crc.Value();
}

// A whole patch around `actions` (header numbers and actions as bytes), with right CRC32s.
Bytes Wrapped(const Bytes& header, const Bytes& actions, const Bytes& source, const Bytes& target) {
  Bytes patch;
  for (const char c : std::string("BPS1")) patch.push_back(static_cast<std::uint8_t>(c));
  for (const std::uint8_t byte : header) patch.push_back(byte);
  for (const std::uint8_t byte : actions) patch.push_back(byte);
  PutCrc(patch, CrcOf(source));
  PutCrc(patch, CrcOf(target));
  PutCrc(patch, CrcOf(patch));
  return patch;
}

TEST(BpsPatchTest, Crc32IsTheOneZipUsesAndHolesCountAsTheirZeros) {
  const std::string text = "123456789";
  EXPECT_EQ(CrcOf(Bytes(text.begin(), text.end())), 0xCBF43926u);
  for (const std::size_t zeros :
       {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{100003}}) {
    Bytes bytes(zeros + 3, 0);
    bytes[0] = 5;
    bytes[zeros + 2] = 9;
    Crc32 quick;
    quick.Add(bytes.data(), 1);
    quick.AddZeros(zeros + 1);
    quick.AddPiece(bytes.data() + zeros + 2, 1);
    EXPECT_EQ(quick.Value(), CrcOf(bytes)) << zeros;
  }
}

TEST(BpsPatchTest, AHandMadePatchWithEveryActionGivesItsChanges) {
  // Source 8 bytes 10..17. Target: SourceRead 2 (10 11), TargetRead 2 (AA BB), SourceCopy 2
  // from source offset 6 (16 17), TargetCopy 2 from target offset 2 (AA BB).
  const Bytes source = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  const Bytes target = {0x10, 0x11, 0xAA, 0xBB, 0x16, 0x17, 0xAA, 0xBB};
  const Bytes actions = {
      0x80 | ((2 - 1) << 2 | 0),  // SourceRead 2
      0x80 | ((2 - 1) << 2 | 1),
      0xAA,
      0xBB,  // TargetRead 2
      0x80 | ((2 - 1) << 2 | 2),
      0x80 | (6 << 1),  // SourceCopy 2, +6
      0x80 | ((2 - 1) << 2 | 3),
      0x80 | (2 << 1),  // TargetCopy 2, +2
  };
  const Bytes patch = Wrapped({0x88, 0x88, 0x80}, actions, source, target);
  BytesPatchSource file(source);
  const BpsPatch read = DecodeBpsPatch(patch, file);
  EXPECT_EQ(read.SourceSize, 8);
  EXPECT_EQ(read.TargetSize, 8);
  EXPECT_EQ(read.Bytes, (std::vector<PatchedByte>{
                            {2, 0xAA}, {3, 0xBB}, {4, 0x16}, {5, 0x17}, {6, 0xAA}, {7, 0xBB}}));
  EXPECT_EQ(read.BytesBeyond, 0);
}

TEST(BpsPatchTest, WrittenPatchesReadBackToTheSameChanges) {
  const Bytes original = Counting(5000);
  struct Case {
    const char* name;
    std::vector<PatchedByte> bytes;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"one byte", {{100, 0x42}}},
      {"the first and the last", {{0, 0x42}, {4999, 0x43}}},
      {"a stretch", {{10, 1}, {11, 2}, {12, 3}, {20, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytesPatchSource source(original);
    const Bytes patch = EncodeBpsPatch(c.bytes, source);
    const BpsPatch read = DecodeBpsPatch(patch, source);
    EXPECT_EQ(read.Bytes, c.bytes);
    EXPECT_EQ(read.TargetSize, 5000);
  }
}

TEST(BpsPatchTest, ASparseSourceOf2GiBPatchesWithoutReadingItIntoMemory) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("sparse.bin");
  testing::WriteBytes(path, {});
  std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
  FilePatchSource source(path);
  const std::vector<PatchedByte> bytes = {{0, 1}, {0x7FFFFFFF, 2}};
  const Bytes patch = EncodeBpsPatch(bytes, source);
  EXPECT_LT(patch.size(), 64u);
  EXPECT_EQ(DecodeBpsPatch(patch, source).Bytes, bytes);
}

TEST(BpsPatchTest, TheWrongSourceAndBadPatchesSayWhatIsWrong) {
  const Bytes original = Counting(64);
  BytesPatchSource source(original);
  const Bytes good = EncodeBpsPatch(std::vector<PatchedByte>{{3, 0xEE}}, source);
  const auto withCrc = [](Bytes patch) {
    patch.resize(patch.size() - 4);
    PutCrc(patch, CrcOf(patch));
    return patch;
  };
  Bytes otherSource = original;
  otherSource[60] ^= 1;
  Bytes damaged = good;
  damaged[8] ^= 0x40;
  Bytes badTargetCrc = good;
  badTargetCrc[badTargetCrc.size() - 8] ^= 1;
  struct Case {
    const char* name;
    Bytes patch;
    Bytes source;
    const char* says;
  };
  const Case cases[] = {
      {"wrong magic", Bytes{'B', 'P', 'S', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       original, "does not start with \"BPS1\""},
      {"truncated", Bytes(good.begin(), good.begin() + 10), original, "not a sound BPS patch"},
      {"damaged", damaged, original, "its own CRC32 differs"},
      {"another source", good, otherSource,
       "This patch is for another source file: this one has the size it was made for, but other "
       "bytes (CRC32 "},
      {"another size", good, Counting(65),
       "This patch is for another source file: it was made for one of 64 bytes, this one has 65."},
      {"cut to 18 bytes", Bytes(good.begin(), good.begin() + 18), original,
       "at 18 bytes it is too short to be one; it is cut short"},
      {"target CRC", withCrc(badTargetCrc), original, "fails its CRC32"},
      {"action past the end",
       Wrapped({0xC0, 0xC0, 0x80}, {0x0C, 0x82}, original, original),  // SourceRead 100
       original, "past the target's end"},
      {"number too long", Wrapped({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, original, original), original,
       "a number is too long"},
      {"copy before the start",
       Wrapped({0xC0, 0xC0, 0x80}, {0x80 | ((1 - 1) << 2 | 2), 0x80 | (5 << 1 | 1)}, original,
               original),
       original, "a copy starts outside the source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytesPatchSource file(c.source);
    try {
      DecodeBpsPatch(c.patch, file);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), kPatchErrorKind);
      EXPECT_NE(failure.Message().find(c.says), std::string::npos) << failure.Message();
    }
  }
}

TEST(BpsPatchTest, ATargetLongerThanTheSourceCountsWhatLiesBeyondIt) {
  const Bytes source = {1, 2, 3, 4};
  const Bytes target = {1, 9, 3, 4, 5, 6};
  const Bytes actions = {0x80 | ((1 - 1) << 2 | 0),
                         0x80 | ((1 - 1) << 2 | 1),
                         9,
                         0x80 | ((2 - 1) << 2 | 0),
                         0x80 | ((2 - 1) << 2 | 1),
                         5,
                         6};
  BytesPatchSource file(source);
  const BpsPatch read = DecodeBpsPatch(Wrapped({0x84, 0x86, 0x80}, actions, source, target), file);
  EXPECT_EQ(read.Bytes, (std::vector<PatchedByte>{{1, 9}}));
  EXPECT_EQ(read.BytesBeyond, 2);
  EXPECT_EQ(read.FirstBeyond, 4);
  EXPECT_EQ(read.LastBeyond, 5);
}

}  // namespace
}  // namespace glitchmill

namespace glitchmill {
namespace {

TEST(PatchFileTest, AnExportOntoAFullDiskKeepsTheOldPatchAsItWas) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  testing::TemporaryFolder folder;
  const std::string path = folder.File("broken.bps");
  WritePatchFile(path, std::vector<std::uint8_t>(100, 1));
  const std::string problem = testing::RunWithFullDiskAt(4096, [&]() -> std::string {
    try {
      WritePatchFile(path, std::vector<std::uint8_t>(10000, 2));
      return "written onto a full disk";
    } catch (const Failure& failure) {
      if (failure.Message().find("\"" + path + "\"") == std::string::npos)
        return "not named: " + failure.Message();
    }
    if (testing::ReadBytes(path) != std::vector<std::uint8_t>(100, 1)) return "the old patch changed";
    if (testing::NamesIn(folder.Path()).size() != 1) return "a partial patch stayed";
    return "";
  });
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace glitchmill

namespace glitchmill {
namespace {

Bytes Numbers(std::initializer_list<std::uint64_t> values) {
  Bytes bytes;
  for (const std::uint64_t value : values) AppendBpsNumber(bytes, value);
  return bytes;
}

// Small patches that make a lot of work for a reader that builds what they describe: what rows
// cannot say is refused before any action runs, or counted without being built.
TEST(HostilePatchTest, WhatRowsCannotSayIsRefusedOrCountedNotBuilt) {
  const Bytes source = Counting(4096);
  BytesPatchSource file(source);

  // 34 bytes whose one copy would build a target of 2^40 bytes.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 40;
  Bytes actions = Numbers({(0u << 2) | 1});  // TargetRead 1
  actions.push_back(0x42);
  AppendBpsNumber(actions, ((kHuge - 2) << 2) | 3);  // TargetCopy the rest from offset 0
  AppendBpsNumber(actions, 0);
  try {
    DecodeBpsPatch(Wrapped(Numbers({4096, kHuge, 0}), actions, source, {}), file);
    ADD_FAILURE() << "a 1 TiB target was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(),
              "This patch builds a file of 1099511627776 bytes, longer than the source (4096 "
              "bytes) and than the 2 GiB combinations reach.");
  }

  // 65,535 copies of the whole source after it: 256 MiB, all of it past the source's end.
  actions = Numbers({((4096 - 1) << 2) | 0});  // SourceRead 4096
  for (int copy = 0; copy < 65535; ++copy) {
    AppendBpsNumber(actions, ((4096 - 1) << 2) | 2);           // SourceCopy 4096
    AppendBpsNumber(actions, copy == 0 ? 0 : (4096 << 1 | 1));  // from the start again
  }
  const std::uint64_t size = std::uint64_t{4096} * 65536;
  const BpsPatch copies =
      DecodeBpsPatch(Wrapped(Numbers({4096, size, 0}), actions, source, {}), file);
  EXPECT_TRUE(copies.Bytes.empty());
  EXPECT_EQ(copies.BytesBeyond, static_cast<std::int64_t>(size) - 4096);
  EXPECT_EQ(copies.FirstBeyond, 4096);
  EXPECT_EQ(copies.LastBeyond, static_cast<std::int64_t>(size) - 1);

  // 257 repeat records of 65,535 bytes each over 16 MiB of a 4 KiB file: the bytes within it
  // become rows, the rest is a count.
  Bytes ips = {'P', 'A', 'T', 'C', 'H'};
  for (std::uint32_t record = 0; record < 257; ++record) {
    const std::uint32_t offset = record * 0xFFFF;
    ips.insert(ips.end(), {static_cast<std::uint8_t>(offset >> 16),
                           static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                           0, 0, 0xFF, 0xFF, 0xEE});
  }
  ips.insert(ips.end(), {'E', 'O', 'F'});
  const ImportedPatch imported = ImportPatch(ips, file);
  std::size_t differing = 0;
  for (const std::uint8_t byte : source) differing += byte != 0xEE;
  EXPECT_EQ(imported.Rows.size(), differing);
  ASSERT_EQ(imported.LeftOut.size(), 1u);
  EXPECT_EQ(imported.LeftOut[0].rfind(std::to_string(257 * 0xFFFF - 4096) + " changed bytes", 0),
            0u)
      << imported.LeftOut[0];
}

}  // namespace
}  // namespace glitchmill

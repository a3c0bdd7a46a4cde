#include "patches/ips_patch.h"

#include <gtest/gtest.h>

#include "common/failure.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What a patch does to `source`, as an IPS patcher applies it.
Bytes Applied(Bytes source, const IpsPatch& patch) {
  for (const PatchedByte& byte : patch.Bytes) {
    if (byte.Address >= static_cast<std::int64_t>(source.size())) source.resize(byte.Address + 1);
    source[byte.Address] = byte.Value;
  }
  return source;
}

TEST(IpsPatchTest, AHandMadePatchReadsAsItsBytes) {
  // A literal record of 2 bytes at 000010, a repeat of 3 x AA at 000020, then a record at 000011
  // that overwrites the second literal byte; the target is cut to 0x40 bytes.
  const Bytes patch = {'P',  'A',  'T',  'C',  'H',                     //
                       0x00, 0x00, 0x10, 0x00, 0x02, 0x01, 0x02,        //
                       0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x03, 0xAA,  //
                       0x00, 0x00, 0x11, 0x00, 0x01, 0x09,              //
                       'E',  'O',  'F',  0x00, 0x00, 0x40};
  const IpsPatch read = DecodeIpsPatch(patch);
  EXPECT_EQ(read.Bytes, (std::vector<PatchedByte>{
                            {0x10, 0x01}, {0x11, 0x09}, {0x20, 0xAA}, {0x21, 0xAA}, {0x22, 0xAA}}));
  EXPECT_EQ(read.TruncatedTo, 0x40);
}

TEST(IpsPatchTest, WrittenPatchesReadBackAndAreAsShortAsTheyShouldBe) {
  struct Case {
    const char* name;
    std::vector<PatchedByte> bytes;
    std::size_t size;  // of the patch
  };
  std::vector<PatchedByte> run;
  for (std::int64_t a = 0x100; a < 0x100 + 300; ++a) run.push_back({a, 0x5A});
  std::vector<PatchedByte> longStretch;
  for (std::int64_t a = 0; a < 70000; ++a)
    longStretch.push_back({a, static_cast<std::uint8_t>(a * 7)});
  std::vector<PatchedByte> mixed = {{0x10, 1}, {0x11, 2}};
  for (std::int64_t a = 0x12; a < 0x12 + 20; ++a) mixed.push_back({a, 0xEE});
  mixed.push_back({0x12 + 20, 3});
  const Case cases[] = {
      {"nothing", {}, 8},
      {"one byte", {{0x123456, 0x42}}, 8 + 6},
      {"neighbours share a record", {{5, 1}, {6, 2}, {7, 3}, {9, 4}}, 8 + 8 + 6},
      {"a run is one repeat record", run, 8 + 8},
      {"a long stretch splits at 65535", longStretch, 8 + 5 + 65535 + 5 + (70000 - 65535)},
      {"a run inside a stretch", mixed, 8 + 7 + 8 + 6},
      {"the last address", {{0xFFFFFF, 1}}, 8 + 6},
  };
  BytesPatchSource source(Bytes(16, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes patch = EncodeIpsPatch(c.bytes, source);
    EXPECT_EQ(patch.size(), c.size);
    EXPECT_EQ(DecodeIpsPatch(patch).Bytes, c.bytes);
  }
}

TEST(IpsPatchTest, NoRecordStartsWhereItWouldReadAsTheEnd) {
  Bytes file(0x454F50, 0x11);
  file[0x454F45] = 0x77;
  BytesPatchSource source(file);
  for (const std::vector<PatchedByte>& bytes :
       {std::vector<PatchedByte>{{0x454F46, 0x01}, {0x454F47, 0x02}},
        std::vector<PatchedByte>{{0x454F46, 0x09},
                                 {0x454F47, 0x09},
                                 {0x454F48, 0x09},
                                 {0x454F49, 0x09},
                                 {0x454F4A, 0x09}}}) {
    const Bytes patch = EncodeIpsPatch(bytes, source);
    EXPECT_EQ(Bytes(patch.begin() + 5, patch.begin() + 8), (Bytes{0x45, 0x4F, 0x45}));
    const IpsPatch read = DecodeIpsPatch(patch);
    EXPECT_EQ(Applied(file, read), Applied(file, IpsPatch{bytes, {}}));
    EXPECT_EQ(read.Bytes.front(), (PatchedByte{0x454F45, 0x77}));
  }
}

// The records of a written patch as (offset, length), in the patch's order.
std::vector<std::pair<std::int64_t, std::int64_t>> RecordSpans(const Bytes& patch) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  std::size_t at = 5;
  while (!(patch[at] == 'E' && patch[at + 1] == 'O' && patch[at + 2] == 'F')) {
    const std::int64_t offset = patch[at] << 16 | patch[at + 1] << 8 | patch[at + 2];
    const std::int64_t length = patch[at + 3] << 8 | patch[at + 4];
    if (length != 0) {
      spans.push_back({offset, length});
      at += 5 + static_cast<std::size_t>(length);
    } else {
      spans.push_back({offset, patch[at + 5] << 8 | patch[at + 6]});
      at += 8;
    }
  }
  return spans;
}

TEST(IpsPatchTest, RecordsAroundTheEndMarkNeverOverlap) {
  Bytes file(0x454F50 + 0x10000, 0x11);
  BytesPatchSource source(file);
  const auto stretch = [](std::int64_t first, std::vector<std::uint8_t> values) {
    std::vector<PatchedByte> bytes;
    for (const std::uint8_t value : values) bytes.push_back({first++, value});
    return bytes;
  };
  const auto joined = [](std::vector<PatchedByte> a, const std::vector<PatchedByte>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::uint8_t> nine(20, 9);
  std::vector<std::uint8_t> counting(0x10000);
  for (std::size_t k = 0; k < counting.size(); ++k) counting[k] = static_cast<std::uint8_t>(k);
  struct Case {
    const char* name;
    std::vector<PatchedByte> bytes;
  };
  const Case cases[] = {
      {"a literal ending at 454F45, then a repeat", joined(stretch(0x454F40, {1, 2, 3, 4, 5, 6}),
                                                            stretch(0x454F46, nine))},
      {"a repeat ending at 454F45, then a literal",
       joined(stretch(0x454F30, std::vector<std::uint8_t>(0x16, 7)), stretch(0x454F46, {1, 2}))},
      {"a repeat of one before, then a repeat",
       joined(joined(stretch(0x454F20, {1, 2, 3}), stretch(0x454F23, std::vector<std::uint8_t>(0x23, 5))),
              stretch(0x454F46, nine))},
      {"a full literal ending at 454F45, then a literal",
       joined(stretch(0x454F46 - 0xFFFF, std::vector<std::uint8_t>(counting.begin(), counting.begin() + 0xFFFF)),
              stretch(0x454F46, {1, 2, 3}))},
      {"nothing before", stretch(0x454F46, {1, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes patch = EncodeIpsPatch(c.bytes, source);
    std::int64_t end = 0;
    for (const auto& [offset, length] : RecordSpans(patch)) {
      EXPECT_NE(offset, 0x454F46);
      EXPECT_GE(offset, end) << "a record overlaps the one before";
      end = offset + length;
    }
    EXPECT_EQ(Applied(file, DecodeIpsPatch(patch)), Applied(file, IpsPatch{c.bytes, {}}));
  }
}

TEST(IpsPatchTest, AnAddressFrom16MiBUpIsNamedAndBpsSuggested) {
  BytesPatchSource source(Bytes(4, 0));
  try {
    EncodeIpsPatch(std::vector<PatchedByte>{{5, 1}, {0x1000000, 2}, {0x2000000, 3}}, source);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), kPatchErrorKind);
    EXPECT_NE(failure.Message().find("01000000"), std::string::npos) << failure.Message();
    EXPECT_NE(failure.Message().find("BPS"), std::string::npos) << failure.Message();
  }
}

TEST(IpsPatchTest, BadPatchesSayWhatIsWrong) {
  struct Case {
    Bytes patch;
    const char* why;
  };
  const Case cases[] = {
      {Text("PATCX"), "does not start with \"PATCH\""},
      {Text("PAT"), "does not start with \"PATCH\""},
      {Text("PATCH"), "it ends without \"EOF\"; it is cut short"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 5}, "it ends without \"EOF\""},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0}, "ends inside a record's offset"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0}, "ends inside a record's length"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 5, 1, 2}, "ends inside a record's bytes"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 0, 0}, "ends inside a repeat record"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 0, 0, 0, 7, 'E', 'O', 'F'}, "repeats nothing"},
      {Bytes{'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 1}, "bytes follow its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      DecodeIpsPatch(c.patch);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), kPatchErrorKind);
      EXPECT_NE(failure.Message().find(c.why), std::string::npos) << failure.Message();
    }
  }
}

}  // namespace
}  // namespace glitchmill

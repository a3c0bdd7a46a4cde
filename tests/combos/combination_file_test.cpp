#include "combos/combination_file.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "support/open_files.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CombinationRecordTest, StoresValuesFillerAndALittleEndianSignedAddress) {
  const auto record = [](std::uint8_t old, std::uint8_t value, std::int32_t address) {
    const CombinationRecord r = EncodeCombinationRecord(old, value, address);
    return Bytes(r.begin(), r.end());
  };
  EXPECT_EQ(record(0x0A, 0xFF, 0x100F), (Bytes{0x0A, 0xFF, 0, 0, 0x0F, 0x10, 0, 0}));
  EXPECT_EQ(record(0, 0, -1), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(record(1, 2, 0x7FFFFFFF), (Bytes{1, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(WriteCombinationFileTest, WritesOneRecordPerRowInOrder) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("run1.cmb");
  const std::size_t before = testing::OpenFileCount();
  WriteCombinationFile(path, std::vector<Combination>{{0x0A, 0xFF, 0x100F}, {1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(testing::ReadBytes(path), (Bytes{0x0A, 0xFF, 0, 0, 0x0F, 0x10, 0, 0, 1, 2, 0, 0,
                                             3,    0,    0, 0, 4,    5,    0, 0, 6, 0, 0, 0}));
  WriteCombinationFile(path, std::vector<Combination>{});
  EXPECT_TRUE(testing::ReadBytes(path).empty());
  EXPECT_EQ(testing::OpenFileCount(), before);
}

TEST(WriteCombinationFileTest, AFileThatCannotBeCreatedIsNamed) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("missing/run1.cmb");
  try {
    WriteCombinationFile(path, std::vector<Combination>{{1, 2, 3}});
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), "Cannot create file \"" + path + "\". No such file or directory");
  }
}

}  // namespace
}  // namespace glitchmill

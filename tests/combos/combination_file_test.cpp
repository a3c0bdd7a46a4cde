#include "combos/combination_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failure.h"
#include "support/full_disk.h"
#include "support/open_files.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"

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

// Save Combos stopped with Cancel, or failing part-way: the file saved before is kept as it was.
TEST(WriteCombinationFileTest, AnAbandonedSaveLeavesTheOldFileAsItWasAndNoOther) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("run1.cmb");
  WriteCombinationFile(path, std::vector<Combination>{{1, 2, 3}});
  const Bytes saved = testing::ReadBytes(path);
  CombinationFileWriter writer;
  writer.Create(path);
  for (std::uint32_t row = 0; row < 20000; ++row) writer.Write(Combination{4, 5, row});
  writer.Abandon();
  EXPECT_EQ(testing::ReadBytes(path), saved);
  EXPECT_EQ(testing::NamesIn(folder.Path()), std::vector<std::string>{"run1.cmb"});
}

TEST(WriteCombinationFileTest, AFileThatCannotBeCreatedIsNamed) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("missing/run1.cmb");
  try {
    WriteCombinationFile(path, std::vector<Combination>{{1, 2, 3}});
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(),
              "Cannot create file \"" + path + "\". " + testing::MissingFolderReason());
  }
}

TEST(WriteCombinationFileTest, AFullDiskLeavesNoFileThatLooksWhole) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  testing::TemporaryFolder folder;
  const std::string path = folder.File("run1.cmb");
  // More records than fit, and more than one buffer's worth, so a write fails before the close.
  const std::vector<Combination> rows(20000, Combination{1, 2, 3});
  const std::string problem = testing::RunWithFullDiskAt(100000, [&]() -> std::string {
    const std::size_t before = testing::OpenFileCount();
    try {
      WriteCombinationFile(path, rows);
      return "saved";
    } catch (const Failure& failure) {
      const std::string expected = "Cannot write to file \"" + path + "\". File too large";
      if (failure.Message() != expected) return failure.Message();
    }
    return testing::OpenFileCount() == before ? "" : "a file stayed open";
  });
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteCombinationFileTest, AFolderWithoutWriteAccessIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's read-only attribute does not keep new files out of it";
#endif
  testing::TemporaryFolder folder;
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string path = folder.File("run1.cmb");
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    try {
      WriteCombinationFile(path, std::vector<Combination>{{1, 2, 3}});
      return "saved";
    } catch (const Failure& failure) {
      const std::string expected =
          "Cannot create file \"" + path + "\". " + testing::PermissionDeniedReason();
      return failure.Message() == expected ? "" : failure.Message();
    }
  });
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Every record of the file, or the failure that stopped the reading; `openedAfter` is how many
// records had been taken when the file was reported open (-1: never).
std::string ReadAll(const std::string& path, std::vector<Combination>& records,
                    int* openedAfter = nullptr) {
  CombinationFileReader reader;
  int opened = -1;
  try {
    ReadCombinationFile(
        reader, path, [&] { opened = static_cast<int>(records.size()); },
        [&](const Combination& record) { records.push_back(record); });
  } catch (const Failure& failure) {
    if (openedAfter != nullptr) *openedAfter = opened;
    return failure.Message();
  }
  if (openedAfter != nullptr) *openedAfter = opened;
  return "";
}

TEST(CombinationFileReaderTest, ReadsBackWhatWasWrittenAndIgnoresAPartialLastRecord) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("run.cmb");
  std::vector<Combination> written;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    written.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7), i * 4099});
  }
  written.push_back({0, 0, 0xFFFFFFFF});
  WriteCombinationFile(path, written);
  std::vector<Combination> read;
  int openedAfter = -1;
  EXPECT_EQ(ReadAll(path, read, &openedAfter), "");
  EXPECT_EQ(read, written);
  EXPECT_EQ(openedAfter, 0);

  Bytes bytes = testing::ReadBytes(path);
  bytes.resize(20);
  testing::WriteBytes(path, bytes);
  read.clear();
  EXPECT_EQ(ReadAll(path, read), "");
  EXPECT_EQ(read.size(), 2u);
}

TEST(CombinationFileReaderTest, ShortMissingAndFolderFilesFailWithTheirMessages) {
  testing::TemporaryFolder folder;
  const std::string path = folder.File("short.cmb");
  const std::size_t before = testing::OpenFileCount();
  for (std::size_t size : {0, 5}) {
    testing::WriteBytes(path, Bytes(size, 1));
    std::vector<Combination> read;
    int openedAfter = -1;
    EXPECT_EQ(ReadAll(path, read, &openedAfter), "Read beyond end of file \"" + path + "\"");
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(openedAfter, 0);  // the question between opening and reading was still asked
  }
  std::vector<Combination> read;
  int openedAfter = 0;
  EXPECT_EQ(
      ReadAll(folder.File("missing.cmb"), read, &openedAfter),
      "Cannot open file \"" + folder.File("missing.cmb") + "\". " + testing::MissingFileReason());
  EXPECT_EQ(ReadAll(folder.Path().string(), read), "Cannot open file \"" + folder.Path().string() +
                                                       "\". " + testing::FolderAsFileReason());
  EXPECT_EQ(openedAfter, -1);
  EXPECT_EQ(testing::OpenFileCount(), before);
}

TEST(CombinationFileReaderTest, AReadOnlyFileLoads) {
  testing::TemporaryFolder folder;
  const std::string readOnly = folder.File("read-only.cmb");
  WriteCombinationFile(readOnly, std::vector<Combination>{{1, 2, 3}});
  testing::MakeReadOnly(readOnly);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    std::vector<Combination> read;
    const std::string failure = ReadAll(readOnly, read);
    if (!failure.empty()) return failure;
    return read == std::vector<Combination>{{1, 2, 3}} ? "" : "wrong records";
  });
  EXPECT_EQ(problem, "");
}

TEST(CombinationFileReaderTest, AnUnreadableFileIsNamed) {
  if (!testing::kWriteOnlyFilesExist) GTEST_SKIP() << "this system has no write-only mode";
  testing::TemporaryFolder folder;
  const std::string unreadable = folder.File("unreadable.cmb");
  WriteCombinationFile(unreadable, std::vector<Combination>{{1, 2, 3}});
  std::filesystem::permissions(unreadable, std::filesystem::perms::owner_write);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    std::vector<Combination> read;
    const std::string expected =
        "Cannot open file \"" + unreadable + "\". " + testing::PermissionDeniedReason();
    const std::string refused = ReadAll(unreadable, read);
    return refused == expected && read.empty() ? "" : "unreadable: " + refused;
  });
  EXPECT_EQ(problem, "");
}

TEST(ComboExtensionTest, SavingAndFittingTheDialogsName) {
  EXPECT_EQ(WithComboExtension("/d/run1"), "/d/run1.cmb");
  EXPECT_EQ(WithComboExtension("/d/run1.cmb"), "/d/run1.cmb");
  EXPECT_EQ(WithComboExtension("/d/run1.CMB"), "/d/run1.CMB.cmb");
  EXPECT_EQ(WithComboExtension("/d/combos.txt"), "/d/combos.txt.cmb");
  EXPECT_EQ(FitComboExtension("", true), ".cmb");
  EXPECT_EQ(FitComboExtension("combos.txt", true), "combos.cmb");
  EXPECT_EQ(FitComboExtension("test.bin", false), "test");
  EXPECT_EQ(FitComboExtension("test", true), "test.cmb");
  EXPECT_EQ(FitComboExtension("test", false), "test");
}

}  // namespace
}  // namespace glitchmill

#include "platform/byte_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/failure.h"
#include "support/file_size.h"
#include "support/open_files.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), "EInOutError");
    return failure.Message();
  }
  return "(no failure)";
}

// Random reads and writes checked against a copy in memory, with no cache, caches from a single
// block (every touch of another block evicts) to one that holds the whole file.
TEST(ByteFileTest, EveryReadSeesThePreviousWriteAndCloseKeepsAllWrites) {
  const std::size_t size = ByteFile::kBlockSize * 4 + 123;
  for (std::size_t budget :
       {std::size_t{0}, ByteFile::kBlockSize, ByteFile::kBlockSize * 2, size * 2}) {
    SCOPED_TRACE(budget);
    TemporaryFolder folder;
    const std::string path = folder.File("data.bin");
    std::vector<std::uint8_t> expected = CountingBytes(size);
    WriteBytes(path, expected);

    ByteFile file(budget);
    file.OpenExisting(path);
    ASSERT_EQ(file.Size(), static_cast<std::int64_t>(size));
    std::mt19937 random(42);
    for (int i = 0; i < 20000; ++i) {
      const auto position = static_cast<std::int64_t>(random() % size);
      ASSERT_EQ(file.ReadAt(position), expected[position]);
      const auto value = static_cast<std::uint8_t>(random());
      file.WriteAt(position, value);
      expected[position] = value;
    }
    file.WriteAt(static_cast<std::int64_t>(size - 1), 0xAB);
    expected[size - 1] = 0xAB;
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST(ByteFileTest, ChangeRangeHandsOverContiguousPiecesAndKeepsWhatTheyChanged) {
  for (const std::size_t budget : {ByteFile::kBlockSize, std::size_t{0}}) {
    SCOPED_TRACE(budget);
    TemporaryFolder folder;
    const std::string path = folder.File("data.bin");
    const std::size_t size = ByteFile::kBlockSize * 3;
    WriteBytes(path, CountingBytes(size));
    ByteFile file(budget);
    file.OpenExisting(path);
    std::vector<std::size_t> pieces;
    file.ChangeRange(10, static_cast<std::int64_t>(ByteFile::kBlockSize * 2),
                     [&](std::uint8_t* bytes, std::size_t length) {
                       pieces.push_back(length);
                       for (std::size_t i = 0; i < length; ++i) bytes[i] = 0xEE;
                       return true;
                     });
    EXPECT_EQ(pieces,
              (std::vector<std::size_t>{ByteFile::kBlockSize - 10, ByteFile::kBlockSize, 10}));
    // A range running past the end changes what lies inside, then fails.
    EXPECT_EQ(MessageOf([&] {
                file.ChangeRange(static_cast<std::int64_t>(size) - 2, 5,
                                 [](std::uint8_t* bytes, std::size_t length) {
                                   for (std::size_t i = 0; i < length; ++i) bytes[i] = 0x11;
                                   return true;
                                 });
              }),
              "Read beyond end of file \"" + path + "\"");
    file.Close();
    auto expected = CountingBytes(size);
    std::fill(expected.begin() + 10, expected.begin() + 10 + ByteFile::kBlockSize * 2, 0xEE);
    expected[size - 2] = expected[size - 1] = 0x11;
    EXPECT_EQ(ReadBytes(path), expected);
  }
}

TEST(ByteFileTest, OnlyTheReachablePartIsServed) {
  TemporaryFolder folder;
  const std::string path = folder.File("data.bin");
  WriteBytes(path, CountingBytes(ByteFile::kBlockSize * 2));
  for (const std::size_t budget : {std::size_t{0}, ByteFile::kDefaultCacheBudget}) {
    ByteFile file(budget, 1000);
    file.OpenExisting(path);
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(ByteFile::kBlockSize * 2));
    file.WriteAt(999, 0x77);
    EXPECT_EQ(file.ReadAt(999), 0x77);
    EXPECT_EQ(MessageOf([&] { file.ReadAt(1000); }), "Read beyond end of file \"" + path + "\"");
    file.Close();
  }
  EXPECT_EQ(ReadBytes(path)[999], 0x77);
}

TEST(ByteFileTest, PositionsOutsideTheFileFailWithTheirOwnMessages) {
  TemporaryFolder folder;
  const std::string path = folder.File("four.bin");
  WriteBytes(path, {1, 2, 3, 4});
  ByteFile file;
  file.OpenExisting(path);
  EXPECT_EQ(MessageOf([&] { file.ReadAt(-1); }),
            "Seek to a negative position in file \"" + path + "\"");
  EXPECT_EQ(MessageOf([&] { file.ReadAt(4); }), "Read beyond end of file \"" + path + "\"");
  EXPECT_EQ(MessageOf([&] { file.WriteAt(-5, 0); }),
            "Seek to a negative position in file \"" + path + "\"");
  EXPECT_EQ(file.ReadAt(3), 4);
  file.Close();
  EXPECT_EQ(MessageOf([&] { file.Close(); }), "File not open");
  EXPECT_EQ(MessageOf([&] { file.ReadAt(0); }), "File not open");
}

TEST(ByteFileTest, AnEmptyFileOpensAndFailsAtItsFirstRead) {
  TemporaryFolder folder;
  const std::string path = folder.File("empty.bin");
  WriteBytes(path, {});
  ByteFile file;
  file.OpenExisting(path);
  EXPECT_EQ(file.Size(), 0);
  EXPECT_EQ(MessageOf([&] { file.ReadAt(0); }), "Read beyond end of file \"" + path + "\"");
  file.Close();
}

TEST(ByteFileTest, OpeningAMissingFileNamesItAndTheReason) {
  TemporaryFolder folder;
  const std::string path = folder.File("missing.bin");
  ByteFile file;
  EXPECT_EQ(MessageOf([&] { file.OpenExisting(path); }),
            "Cannot open file \"" + path + "\". " + testing::MissingFileReason());
  EXPECT_FALSE(file.IsOpen());
}

TEST(ByteFileTest, AFileThatShrinksUnderneathFailsAsAReadBeyondItsEnd) {
  TemporaryFolder folder;
  const std::string path = folder.File("shrinking.bin");
  WriteBytes(path, CountingBytes(ByteFile::kBlockSize * 3));
  ByteFile file(ByteFile::kBlockSize);
  file.OpenExisting(path);
  EXPECT_EQ(file.ReadAt(5), 5);
  const auto farPosition = static_cast<std::int64_t>(ByteFile::kBlockSize * 2 + 7);
  const bool shrunk = testing::ResizeFile(path, 10);
#ifdef _WIN32
  // Others may only read a file that is open here: it cannot shrink underneath.
  EXPECT_FALSE(shrunk);
  EXPECT_EQ(file.ReadAt(farPosition), 7);
#else
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(MessageOf([&] { file.ReadAt(farPosition); }),
            "Read beyond end of file \"" + path + "\"");
#endif
  file.Release();
}

TEST(ByteFileTest, NoHandleOutlivesCloseOrRelease) {
  TemporaryFolder folder;
  const std::string path = folder.File("data.bin");
  WriteBytes(path, CountingBytes(100));
  const std::size_t before = testing::OpenFileCount();
  {
    ByteFile closed;
    closed.OpenExisting(path);
    closed.WriteAt(1, 9);
    closed.Close();
    ByteFile released;
    released.OpenExisting(path);
    released.WriteAt(2, 9);
    released.Release();
    ByteFile destroyed;
    destroyed.OpenExisting(path);
    destroyed.WriteAt(3, 9);
  }
  EXPECT_EQ(testing::OpenFileCount(), before);
  const auto bytes = ReadBytes(path);
  EXPECT_EQ(bytes[1], 9);
  EXPECT_EQ(bytes[2], 9);
  EXPECT_EQ(bytes[3], 9);
}

}  // namespace
}  // namespace glitchmill

#include "platform/byte_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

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

#ifndef _WIN32
// A file cached whole is the system's own cache of it (mapped): a part made shorter underneath
// costs only that part's changes, said by Close, never the process; the rest is in the file.
TEST(ByteFileTest, AWholeFileShortenedUnderneathLosesOnlyTheMissingPartsChanges) {
  TemporaryFolder folder;
  const std::string path = folder.File("shrinking.bin");
  const std::size_t size = ByteFile::kBlockSize * 4;
  WriteBytes(path, CountingBytes(size));
  ByteFile file(size);
  file.OpenExisting(path);
  file.WriteAt(5, 0xAA);
  const std::size_t kept = ByteFile::kBlockSize * 2;
  ASSERT_TRUE(testing::ResizeFile(path, kept));
  const auto farPosition = static_cast<std::int64_t>(ByteFile::kBlockSize * 3 + 7);
  file.WriteAt(farPosition, 0xBB);
  file.ReadAt(farPosition + 1);
  file.WriteAt(static_cast<std::int64_t>(kept) - 1, 0xCC);
  EXPECT_EQ(MessageOf([&] { file.Close(); }),
            "Cannot write to file \"" + path +
                "\". Changes to part of the file were lost: it was made shorter, or its disk "
                "failed, while it was being written");
  ASSERT_EQ(file.Lost().size(), 1u);
  EXPECT_LE(file.Lost()[0].First, farPosition);
  EXPECT_GT(file.Lost()[0].First + file.Lost()[0].Count, farPosition + 1);
  EXPECT_GE(file.Lost()[0].First, static_cast<std::int64_t>(kept));
  auto expected = CountingBytes(kept);
  expected[5] = 0xAA;
  expected[kept - 1] = 0xCC;
  EXPECT_EQ(ReadBytes(path), expected);
}

// Cached whole, a sparse file keeps its holes: only what was written takes disk space.
TEST(ByteFileTest, ASparseFileCachedWholeKeepsItsHoles) {
  TemporaryFolder folder;
  const std::string path = folder.File("sparse.bin");
  const std::size_t size = ByteFile::kBlockSize * 16;
  WriteBytes(path, {});
  ASSERT_TRUE(testing::ResizeFile(path, size));
  const auto firstHole = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    return hole;
  };
  if (firstHole() != 0) GTEST_SKIP() << "this file system keeps no holes";
  ByteFile file(size);
  file.OpenExisting(path);
  file.WriteAt(3, 0x42);
  file.WriteAt(static_cast<std::int64_t>(size) - 1, 0x43);
  file.Close();
  EXPECT_LT(firstHole(), static_cast<off_t>(size) - static_cast<off_t>(ByteFile::kBlockSize));
  const auto bytes = ReadBytes(path);
  EXPECT_EQ(bytes[3], 0x42);
  EXPECT_EQ(bytes[size - 1], 0x43);
}
#endif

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

#include "platform/file_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/failure.h"
#include "support/open_files.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

std::string CopyFailure(const std::string& from, const std::string& to) {
  try {
    CopyFileReplacing(from, to);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), "EInOutError");
    return failure.Message();
  }
  return "(no failure)";
}

TEST(CopyFileReplacingTest, ReplacesALongerDestinationWithAnExactCopy) {
  TemporaryFolder folder;
  const auto source = CountingBytes(3 * 1024 * 1024 + 17);
  WriteBytes(folder.File("source.bin"), source);
  WriteBytes(folder.File("target.bin"), std::vector<std::uint8_t>(5 * 1024 * 1024, 7));
  const std::size_t before = testing::OpenFileCount();
  CopyFileReplacing(folder.File("source.bin"), folder.File("target.bin"));
  EXPECT_EQ(testing::OpenFileCount(), before);
  EXPECT_EQ(ReadBytes(folder.File("target.bin")), source);
}

TEST(CopyFileReplacingTest, RefusesEveryWayOfNamingTheSourceItself) {
  TemporaryFolder folder;
  const std::string source = folder.File("source.bin");
  WriteBytes(source, CountingBytes(1000));
  std::filesystem::create_hard_link(source, folder.File("hardlink.bin"));
  std::vector<std::string> names = {source, folder.File("./source.bin"),
                                    folder.File("hardlink.bin")};
  // MinGW's runtime cannot make symbolic links; where it can, they are one more way.
  std::error_code noSymbolicLinks;
  std::filesystem::create_symlink(source, folder.File("symlink.bin"), noSymbolicLinks);
  if (!noSymbolicLinks) names.push_back(folder.File("symlink.bin"));
  for (const std::string& to : names) {
    SCOPED_TRACE(to);
    EXPECT_EQ(CopyFailure(source, to), "Cannot copy \"" + source + "\" to \"" + to +
                                           "\". The source and the destination are the same file");
    EXPECT_EQ(ReadBytes(source), CountingBytes(1000));
  }
}

TEST(CopyFileReplacingTest, AMissingSourceLeavesTheDestinationAlone) {
  TemporaryFolder folder;
  const std::string target = folder.File("target.bin");
  WriteBytes(target, {1, 2, 3});
  EXPECT_EQ(CopyFailure(folder.File("gone.bin"), target),
            "Cannot copy \"" + folder.File("gone.bin") + "\" to \"" + target + "\". " +
                testing::MissingFileReason());
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(CopyFailure(folder.Path().string(), target), "Cannot copy \"" + folder.Path().string() +
                                                             "\" to \"" + target + "\". " +
                                                             testing::FolderAsFileReason());
}

TEST(CopyFileReplacingTest, AReadOnlyDestinationIsReportedAndKept) {
  GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS();
  TemporaryFolder folder;
  const std::string source = folder.File("source.bin");
  const std::string target = folder.File("target.bin");
  WriteBytes(source, CountingBytes(10));
  WriteBytes(target, {9, 9});
  testing::MakeReadOnly(target);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    const std::string message = CopyFailure(source, target);
    const std::string expected = "Cannot copy \"" + source + "\" to \"" + target + "\". " +
                                 testing::PermissionDeniedReason();
    return message == expected ? "" : "got: " + message;
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{9, 9}));
}

// A span crossing the pieces the copy is made of, and one running past the end of the file.
TEST(CopyFileInPlaceTest, WritesAnExactCopyStraightIntoTheDestinationAndRefusesTheSourceItself) {
  TemporaryFolder folder;
  const auto source = CountingBytes(3 * 1024 * 1024 + 17);
  WriteBytes(folder.File("source.bin"), source);
  // Created, and over a longer file: exact either way, no other file left beside it.
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "over a longer file" : "new");
    if (existed) WriteBytes(folder.File("copy.bin"), std::vector<std::uint8_t>(5 << 20, 7));
    const std::size_t before = testing::OpenFileCount();
    CopyFileInPlace(folder.File("source.bin"), folder.File("copy.bin"));
    EXPECT_EQ(testing::OpenFileCount(), before);
    EXPECT_EQ(ReadBytes(folder.File("copy.bin")), source);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              2);
  }
  EXPECT_THROW(CopyFileInPlace(folder.File("source.bin"), folder.File("./source.bin")), Failure);
  EXPECT_EQ(ReadBytes(folder.File("source.bin")), source);
  EXPECT_THROW(CopyFileInPlace(folder.Path().string(), folder.File("other.bin")), Failure);
}

// A run's copy is written over the last run's in place: never through a link a test program put
// in its place, and never keeping the old bytes where the source has a hole.
TEST(CopyFileInPlaceTest, NeverWritesThroughALinkAndLeavesNoOldBytesInTheSourcesHoles) {
  TemporaryFolder folder;
  const std::string source = folder.File("source.bin");
  const std::string copy = folder.File("copy.bin");
  const std::string other = folder.File("other.bin");
  WriteBytes(source, CountingBytes(1000));
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    WriteBytes(other, {1, 2, 3});
    std::filesystem::remove(copy);
    std::error_code error;
    if (hard) {
      std::filesystem::create_hard_link(other, copy, error);
    } else {
      std::filesystem::create_symlink(other, copy, error);  // MinGW's runtime makes none
    }
    if (error) continue;
    CopyFileInPlace(source, copy);
    EXPECT_EQ(ReadBytes(copy), CountingBytes(1000));
    EXPECT_EQ(ReadBytes(other), (std::vector<std::uint8_t>{1, 2, 3}));
  }
  // A source whose first megabyte is a hole, over a copy of the same size full of sevens.
  const std::vector<std::uint8_t> tail{1, 2, 3};
  {
    std::ofstream sparse(std::filesystem::path(source), std::ios::binary | std::ios::trunc);
    sparse.seekp(1 << 20);
    sparse.write(reinterpret_cast<const char*>(tail.data()), 3);
  }
  WriteBytes(copy, std::vector<std::uint8_t>((1 << 20) + 3, 7));
  CopyFileInPlace(source, copy);
  std::vector<std::uint8_t> expected((1 << 20) + 3, 0);
  std::copy(tail.begin(), tail.end(), expected.end() - 3);
  EXPECT_EQ(ReadBytes(copy), expected);
}

TEST(CopyFileRewritingTest, HandsOverExactlyTheSpanInOrderAndWritesWhatWasChanged) {
  TemporaryFolder folder;
  const auto source = CountingBytes(3 * 1024 * 1024 + 17);
  WriteBytes(folder.File("source.bin"), source);
  struct Case {
    std::int64_t first;
    std::int64_t count;
    std::int64_t handed;  // what the file holds of the span
  };
  for (const Case c :
       {Case{5, 2 * 1024 * 1024 + 3, 2 * 1024 * 1024 + 3}, Case{3 * 1024 * 1024, 100, 17}}) {
    SCOPED_TRACE(c.first);
    std::int64_t handed = 0;
    const std::size_t before = testing::OpenFileCount();
    CopyFileRewriting(folder.File("source.bin"), folder.File("target.bin"), c.first, c.count,
                      [&](std::uint8_t* bytes, std::size_t length) {
                        // In order: each piece starts where the last one ended.
                        EXPECT_EQ(bytes[0], source[static_cast<std::size_t>(c.first + handed)]);
                        for (std::size_t k = 0; k < length; ++k) ++bytes[k];
                        handed += static_cast<std::int64_t>(length);
                        return true;
                      });
    EXPECT_EQ(testing::OpenFileCount(), before);
    EXPECT_EQ(handed, c.handed);
    auto expected = source;
    for (std::int64_t k = 0; k < c.handed; ++k) ++expected[static_cast<std::size_t>(c.first + k)];
    EXPECT_TRUE(ReadBytes(folder.File("target.bin")) == expected);
  }
}

TEST(CopyFileRewritingTest, ARewriteThatFailsLeavesTheOldTargetAndNoCopyBehind) {
  TemporaryFolder folder;
  WriteBytes(folder.File("source.bin"), CountingBytes(3 * 1024 * 1024));
  WriteBytes(folder.File("target.bin"), {1, 2, 3});
  int pieces = 0;
  const std::size_t before = testing::OpenFileCount();
  EXPECT_THROW(
      CopyFileRewriting(folder.File("source.bin"), folder.File("target.bin"), 0, 3 * 1024 * 1024,
                        [&](std::uint8_t*, std::size_t) -> bool {
                          if (++pieces == 2) throw std::runtime_error("stopped");
                          return true;
                        }),
      std::runtime_error);
  EXPECT_EQ(testing::OpenFileCount(), before);
  EXPECT_EQ(ReadBytes(folder.File("target.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(testing::NamesIn(folder.Path()), (std::vector<std::string>{"source.bin", "target.bin"}));
}

TEST(FileOperationsTest, RemoveAndExistsTellFilesFromFolders) {
  TemporaryFolder folder;
  const std::string file = folder.File("a.bin");
  WriteBytes(file, {1});
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(folder.Path().string()));
  EXPECT_FALSE(RemoveFile(folder.Path().string()));
  EXPECT_TRUE(std::filesystem::exists(folder.Path()));
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(RemoveFile(file));
}

}  // namespace
}  // namespace glitchmill

#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_identity.h"
#include "platform/file_operations.h"
#include "platform/writing_lock.h"
#include "platform/writing_lock_native.h"
#include "support/full_disk.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::NamesIn;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

#ifdef _WIN32
constexpr bool kNamesFoldCase = true;
#else
constexpr bool kNamesFoldCase = false;
#endif

TEST(SameFileTest, TellsOneFileUnderEveryNameFromTwoFiles) {
  TemporaryFolder folder;
  WriteBytes(folder.File("a.bin"), {1});
  WriteBytes(folder.File("b.bin"), {1});
  std::filesystem::create_directory(folder.Path() / "sub");
  std::error_code error;
  std::filesystem::create_hard_link(folder.Path() / "a.bin", folder.Path() / "hard.bin", error);
  const bool hardLink = !error;
  std::filesystem::create_symlink("a.bin", folder.Path() / "soft.bin", error);
  const bool softLink = !error;
  std::filesystem::create_symlink("new.bin", folder.Path() / "dangling.bin", error);

  struct Case {
    std::string first;
    std::string second;
    bool same;
    bool needsLink = false;
  };
  const Case cases[] = {
      {"a.bin", "a.bin", true},
      {"a.bin", "sub/../a.bin", true},
      {"a.bin", "b.bin", false},                // two files with the same bytes
      {"a.bin", "new.bin", false},              // one exists, one does not
      {"new.bin", "sub/../new.bin", true},      // neither exists: the folder and the name
      {"new.bin", "sub/new.bin", false},
      {"new.bin", "other.bin", false},
      {"new.bin", "NEW.BIN", kNamesFoldCase},
      {"gone/new.bin", "gone/new.bin", true},   // not even the folder exists
      {"a.bin", "hard.bin", true, true},
      {"soft.bin", "a.bin", true, true},
      {"dangling.bin", "new.bin", true, true},  // what it would create
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " ~ " + c.second);
    if (c.needsLink && !(hardLink && softLink)) continue;
    EXPECT_EQ(SameFile(folder.File(c.first), folder.File(c.second)), c.same);
    EXPECT_EQ(SameFile(folder.File(c.second), folder.File(c.first)), c.same);
  }
}

// Both commits: a copy's, which swaps the two files' names where the system can, and every
// other file's rename.
TEST(FileReplacementTest, TheOldFileStaysAsItWasUntilCommitAndNothingIsLeftEitherWay) {
  for (const bool remakeable : {false, true}) {
    SCOPED_TRACE(remakeable ? "CommitRemakeable" : "Commit");
    TemporaryFolder folder;
    const std::string path = folder.File("run.cmb");
    WriteBytes(path, {1, 2, 3});
    const auto permissions = std::filesystem::perms::owner_read |
                             std::filesystem::perms::owner_write |
                             std::filesystem::perms::group_read;
    std::filesystem::permissions(path, permissions);
    {
      FileReplacement dropped(path);
      WriteBytes(dropped.TemporaryPath(), {9, 9});
      EXPECT_EQ(NamesIn(folder.Path()).size(), 2u);
    }
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(NamesIn(folder.Path()), Names{"run.cmb"});

    FileReplacement kept(path);
    WriteBytes(kept.TemporaryPath(), {9, 9});
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
    if (remakeable) {
      kept.CommitRemakeable();
    } else {
      kept.Commit();
    }
    EXPECT_EQ(ReadBytes(path), (Bytes{9, 9}));
    EXPECT_EQ(NamesIn(folder.Path()), Names{"run.cmb"});
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(path).permissions(), permissions);
#endif

    // Where there was no file, the new one simply takes the name.
    FileReplacement fresh(folder.File("new.cmb"));
    WriteBytes(fresh.TemporaryPath(), {4});
    if (remakeable) {
      fresh.CommitRemakeable();
    } else {
      fresh.Commit();
    }
    EXPECT_EQ(ReadBytes(folder.File("new.cmb")), Bytes{4});
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"new.cmb", "run.cmb"}));
  }
}

TEST(FileReplacementTest, AFolderOrAFileThatIsNoFileOfBytesIsRefused) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.Path() / "dir");
  try {
    FileReplacement replacement(folder.File("dir"));
    FAIL() << "a folder was taken for a file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), "Cannot write to file \"" + folder.File("dir") + "\". " +
                                     testing::FolderAsFileReason());
  }
  EXPECT_EQ(NamesIn(folder.Path()), Names{"dir"});
}

TEST(CopyThroughALinkTest, ReplacesWhatTheLinkPointsToAndKeepsTheLinkEvenOnAFullDisk) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.Path() / "elsewhere");
  const std::string pointed = folder.File("elsewhere/old.bin");
  WriteBytes(pointed, {7, 7, 7});
  std::error_code error;
  std::filesystem::create_symlink(std::filesystem::path("elsewhere") / "old.bin",
                                  folder.Path() / "via.bin", error);
  if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
  WriteBytes(folder.File("source.bin"), CountingBytes(4096));

  if (testing::kFullDiskCanBeFaked) {
    const std::string problem = testing::RunWithFullDiskAt(1000, [&]() -> std::string {
      try {
        CopyFileReplacing(folder.File("source.bin"), folder.File("via.bin"));
        return "copied onto a full disk";
      } catch (const Failure&) {
      }
      if (!std::filesystem::is_symlink(folder.Path() / "via.bin")) return "the link is gone";
      if (ReadBytes(pointed) != Bytes{7, 7, 7}) return "the file it points to changed";
      if (NamesIn(folder.Path() / "elsewhere") != Names{"old.bin"}) return "a partial copy stayed";
      return "";
    });
    EXPECT_EQ(problem, "");
  }

  CopyFileReplacing(folder.File("source.bin"), folder.File("via.bin"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "via.bin"));
  EXPECT_EQ(ReadBytes(pointed), CountingBytes(4096));
  EXPECT_EQ(NamesIn(folder.Path() / "elsewhere"), Names{"old.bin"});
}

TEST(WritingLockTest, IsSharedInsideTheProcessRefusedOutsideAndLeavesNoFile) {
  TemporaryFolder folder;
  const std::string target = folder.File("t.bin");
  {
    const WritingLock batch(target);
    const WritingLock run(target);  // a run inside the batch
    // Another process's attempt, as the system sees it.
    const native::LockAttempt other = native::TakeLockFile(WritingLockPath(target));
    EXPECT_TRUE(other.Refused);
    EXPECT_EQ(other.Handle, native::kNoLock);
  }
  EXPECT_TRUE(NamesIn(folder.Path()).empty());

  const native::LockAttempt other = native::TakeLockFile(WritingLockPath(target));
  ASSERT_NE(other.Handle, native::kNoLock);
  try {
    const WritingLock refused(target);
    ADD_FAILURE() << "taken while another run holds it";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), "Cannot write to file \"" + target + "\". " +
                                     std::string(kWrittenByAnotherRun));
  }
  native::ReleaseLockFile(other.Handle, WritingLockPath(target));
  { const WritingLock free(target); }
  EXPECT_TRUE(NamesIn(folder.Path()).empty());
}

}  // namespace
}  // namespace glitchmill

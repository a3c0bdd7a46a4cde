#include "narrowing/run_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"

namespace glitchmill {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

// What a test program may do to the folder it ran in, and to the copy in it.
struct Leftover {
  const char* what;
  std::function<bool(const std::string& folder, const std::string& outside)> make;  // false: not here
};

TEST(RunFoldersTest, AFolderComesBackWithNothingButAPlainCopyAndNothingOutsideIsTouched) {
  TemporaryFolder scratch;
  const std::string outside = scratch.File("outside.bin");
  const std::vector<std::uint8_t> outsideBytes{4, 5, 6};
  const auto link = [](const fs::path& to, const std::string& at, bool hard) {
    std::error_code error;
    fs::remove(PathFromUtf8(at), error);
    if (hard) {
      fs::create_hard_link(to, PathFromUtf8(at), error);
    } else {
      fs::create_symlink(to, PathFromUtf8(at), error);  // MinGW's runtime makes none
    }
    return !error;
  };
  const std::vector<Leftover> leftovers = {
      {"files and folders beside the copy",
       [](const std::string& folder, const std::string&) {
         WriteBytes(folder + "/cache.tmp", {1});
         fs::create_directories(PathFromUtf8(folder + "/sub/deeper"));
         WriteBytes(folder + "/sub/deeper/x", {2});
         return true;
       }},
      {"a symbolic link in the copy's place",
       [&](const std::string& folder, const std::string& out) {
         return link(PathFromUtf8(out), folder + "/copy.bin", false);
       }},
      {"a hard link in the copy's place",
       [&](const std::string& folder, const std::string& out) {
         return link(PathFromUtf8(out), folder + "/copy.bin", true);
       }},
      {"a read-only copy",
       [](const std::string& folder, const std::string&) {
         testing::MakeReadOnly(folder + "/copy.bin");
         return true;
       }},
  };
  RunFolders folders(scratch.Path().string() + "/runs", "copy.bin");
  fs::create_directory(scratch.Path() / "runs");
  std::string first;
  {
    const RunFolders::Lease lease = folders.Take();
    first = lease.Path();
    WriteBytes(lease.Copy(), {9, 9});
  }
  for (const Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.what);
    WriteBytes(outside, outsideBytes);
    bool made = false;
    {
      const RunFolders::Lease lease = folders.Take();
      EXPECT_EQ(lease.Path(), first);
      WriteBytes(lease.Copy(), {9, 9});
      made = leftover.make(lease.Path(), outside);
    }
    if (!made) continue;
    const RunFolders::Lease lease = folders.Take();
    EXPECT_EQ(lease.Path(), first) << "a folder that could be cleared is kept";
    const std::vector<std::string> left = testing::NamesIn(PathFromUtf8(lease.Path()));
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"copy.bin"});
    if (!left.empty()) {
      EXPECT_EQ(fs::hard_link_count(PathFromUtf8(lease.Copy())), 1u);
      EXPECT_FALSE(fs::is_symlink(PathFromUtf8(lease.Copy())));
    }
    EXPECT_EQ(ReadBytes(outside), outsideBytes);
  }
  // Two runs at once never share a folder.
  const RunFolders::Lease one = folders.Take();
  const RunFolders::Lease two = folders.Take();
  EXPECT_NE(one.Path(), two.Path());
}

TEST(RunFoldersTest, AFolderReplacedByALinkIsNeverHandedOutAgain) {
  TemporaryFolder scratch;
  fs::create_directory(scratch.Path() / "runs");
  fs::create_directory(scratch.Path() / "elsewhere");
  WriteBytes(scratch.File("elsewhere/keep.bin"), {1, 2});
  RunFolders folders(scratch.Path().string() + "/runs", "copy.bin");
  std::string first;
  {
    const RunFolders::Lease lease = folders.Take();
    first = lease.Path();
    fs::remove_all(PathFromUtf8(first));
    std::error_code error;
    fs::create_directory_symlink(scratch.Path() / "elsewhere", PathFromUtf8(first), error);
    if (error) GTEST_SKIP() << "no symbolic links to folders here: " << error.message();
  }
  const RunFolders::Lease next = folders.Take();
  EXPECT_NE(next.Path(), first);
  EXPECT_EQ(ReadBytes(scratch.File("elsewhere/keep.bin")), (std::vector<std::uint8_t>{1, 2}));
}

}  // namespace
}  // namespace glitchmill

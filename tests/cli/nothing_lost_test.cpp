// What the command line must never do to the user's files, however it is called: write one
// output over an input or over another output, leave a half-written file, report a failure as
// success, or wait forever on a file that is no file of bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "combos/combination_file.h"
#include "platform/writing_lock.h"
#include "platform/writing_lock_native.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

// Every file of a folder with its bytes: what "nothing was written" is checked against.
using FolderContents = std::map<std::string, Bytes>;

class NothingLostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBytes(folder.File("s.bin"), CountingBytes(4096));
    testing::WriteBytes(folder.File("a.log"), CountingBytes(300));
    WriteCombinationFile(folder.File("r.cmb"),
                         std::vector<Combination>{{0x10, 0xEE, 0x10}, {0x20, 0xEE, 0x20}});
    // An IPS patch of s.bin: one byte, FF at 000010.
    testing::WriteBytes(folder.File("p.ips"),
                        {'P', 'A', 'T', 'C', 'H', 0, 0, 0x10, 0, 1, 0xFF, 'E', 'O', 'F'});
  }

  testing::ChildResult Cli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string());
  }

  FolderContents Contents() const {
    FolderContents contents;
    for (const std::string& name : testing::NamesIn(folder.Path())) {
      const std::filesystem::path path = folder.Path() / name;
      if (std::filesystem::is_regular_file(path)) contents[name] = ReadBytes(folder.File(name));
    }
    return contents;
  }

  testing::TemporaryFolder folder;
};

TEST_F(NothingLostTest, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  // Other names for s.bin, where the system has them.
  std::error_code linkError;
  std::filesystem::create_hard_link(folder.Path() / "s.bin", folder.Path() / "hard.bin", linkError);
  const bool hardLink = !linkError;
  std::filesystem::create_symlink("s.bin", folder.Path() / "soft.bin", linkError);
  const bool softLink = !linkError;

  struct Case {
    std::vector<std::string> arguments;
    std::string first;  // the two paths the refusal names
    std::string second;
    bool needsHardLink = false;
    bool needsSoftLink = false;
  };
  const Case cases[] = {
      {{"corrupt", "a.log", "--target", "a", "--log"}, "a.log", "a.log"},
      {{"corrupt", "s.bin", "--target", "t.bin", "--combos", "s.bin"}, "s.bin", "s.bin"},
      {{"corrupt", "s.bin", "--target", "ct.bin", "--combos", "ct.bin"}, "ct.bin", "ct.bin"},
      {{"corrupt", "s.bin", "--target", "t.bin", "--log", "--combos", "t.bin.log"},
       "t.bin.log",
       "t.bin.log"},
      {{"corrupt", "s.bin", "--overwrite", "--combos", "./s.bin"}, "./s.bin", "s.bin"},
      {{"corrupt", "s.bin", "--target", "hard.bin"}, "hard.bin", "s.bin", true},
      {{"export", "r.cmb", "--source", "s.bin", "--format", "ips", "--out", "s.bin"},
       "s.bin",
       "s.bin"},
      {{"export", "r.cmb", "--source", "s.bin", "--format", "bps", "--out", "soft.bin"},
       "soft.bin",
       "s.bin",
       false,
       true},
      {{"export", "r.cmb", "--source", "s.bin", "--format", "bps", "--out", "r.cmb"},
       "r.cmb",
       "r.cmb"},
      {{"import", "p.ips", "--source", "s.bin", "--out", "s.bin"}, "s.bin", "s.bin"},
      {{"import", "p.ips", "--source", "s.bin", "--out", "hard.bin"}, "hard.bin", "s.bin", true},
      {{"import", "p.ips", "--source", "s.bin", "--out", "p.ips"}, "p.ips", "p.ips"},
      {{"narrow", "r.cmb", "--source", "s.bin", "--program", "x", "--out", "s.bin"},
       "s.bin",
       "s.bin"},
      {{"narrow", "r.cmb", "--source", "s.bin", "--program", "x", "--target", "n.bin", "--out",
        "n.bin"},
       "n.bin",
       "n.bin"},
      {{"apply", "r.cmb", "--source", "s.bin", "--target", "r.cmb"}, "r.cmb", "r.cmb"},
      {{"revert", "r.cmb", "--source", "s.bin", "--target", "soft.bin"},
       "soft.bin",
       "s.bin",
       false,
       true},
  };
  const FolderContents before = Contents();
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    if ((c.needsHardLink && !hardLink) || (c.needsSoftLink && !softLink)) continue;
    const auto result = Cli(c.arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_NE(result.err.find("\"" + c.first + "\" and "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" \"" + c.second + "\" are the same file"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Contents(), before);
  }
}

TEST_F(NothingLostTest, FailuresSayTheyFailed) {
  std::filesystem::create_directory(folder.Path() / "dir");
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string said;
  };
  const Case cases[] = {
      // Row 0 cannot make the target from a folder; the batch is no success.
      {{"apply", "r.cmb", "--source", "dir", "--target", "ta.bin"},
       1,
       "Rows 0,1 (counted from 0) were not written"},
      {{"revert", "r.cmb", "--source", "dir", "--target", "ta.bin"},
       1,
       "Cannot copy \"dir\" to \"ta.bin\""},
      // Without row 0 the target must already be there.
      {{"apply", "r.cmb", "--source", "s.bin", "--rows", "1", "--target", "new.bin"},
       1,
       "The target \"new.bin\" does not exist"},
      {{"apply", "r.cmb", "--source", "s.bin", "--rows", "", "--target", "ta.bin"}, 2, "\"\""},
      {{"apply", "r.cmb", "--source", "s.bin", "--rows", "-1", "--target", "ta.bin"}, 2, "\"-1\""},
      {{"export", "r.cmb", "--source", "s.bin", "--format", "ips", "--rows", "0,x", "--out",
        "x.ips"},
       2,
       "\"x\""},
  };
  const FolderContents before = Contents();
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const auto result = Cli(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << "no target to show";
    EXPECT_EQ(Contents(), before);
  }
}

TEST_F(NothingLostTest, ARowThatCannotBeWrittenIsNamedWhileTheOthersAreWritten) {
  testing::WriteBytes(folder.File("t.bin"), Bytes(0x18, 0));
  // Row 1 writes at 20, past the end of a 24-byte target.
  const auto result =
      Cli({"apply", "r.cmb", "--source", "s.bin", "--rows", "1", "--target", "t.bin"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("Row 1 (counted from 0) was not written into \"t.bin\""),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "t.bin\n");
}

TEST_F(NothingLostTest, ATargetAnotherRunIsWritingIsRefused) {
  const FolderContents before = Contents();
  // Held as another process would hold it: the system's lock, not this process's count.
  const native::LockAttempt held = native::TakeLockFile(WritingLockPath(folder.File("t.bin")));
  ASSERT_NE(held.Handle, native::kNoLock);
  const auto corrupt = Cli({"corrupt", "s.bin", "--target", "t.bin", "--count", "5"});
  const auto apply = Cli({"apply", "r.cmb", "--source", "s.bin", "--target", "t.bin"});
  native::ReleaseLockFile(held.Handle, WritingLockPath(folder.File("t.bin")));
  for (const auto& result : {corrupt, apply}) {
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(
        result.err.find("Cannot write to file \"t.bin\". " + std::string(kWrittenByAnotherRun)),
        std::string::npos)
        << result.err;
  }
  EXPECT_EQ(Contents(), before);
  // Let go, the same run goes through and leaves no lock file.
  EXPECT_EQ(Cli({"corrupt", "s.bin", "--target", "t.bin", "--count", "5"}).exitStatus, 0);
  EXPECT_EQ(testing::NamesIn(folder.Path()),
            (std::vector<std::string>{"a.log", "p.ips", "r.cmb", "s.bin", "t.bin"}));
}

#ifndef _WIN32
TEST_F(NothingLostTest, AFifoIsRefusedInsteadOfWaitedOn) {
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"apply", "r.cmb", "--source", "fifo", "--target", "t.bin"},
      {"apply", "fifo", "--source", "s.bin", "--target", "t.bin"},
      {"export", "fifo", "--source", "s.bin", "--format", "ips", "--out", "x.ips"},
      {"export", "r.cmb", "--source", "fifo", "--format", "ips", "--out", "x.ips"},
      {"import", "fifo", "--source", "s.bin", "--out", "x.cmb"},
      {"import", "p.ips", "--source", "fifo", "--out", "x.cmb"},
      {"narrow", "fifo", "--source", "s.bin", "--program", "x"},
      {"narrow", "r.cmb", "--source", "fifo", "--program", "x"},
      {"corrupt", "fifo", "--target", "t.bin"},
      {"corrupt", "s.bin", "--target", "fifo"},
      {"corrupt", "s.bin", "--target", "t.bin", "--combos", "fifo"},
  };
  const FolderContents before = Contents();
  for (const auto& arguments : commands) {
    std::string line;
    for (const std::string& argument : arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const auto result = Cli(arguments);
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_NE(result.err.find("Not a regular file"), std::string::npos) << result.err;
  }
  FolderContents after = Contents();
  after.erase("t.bin");  // the corruption runs that failed over their outputs made their target
  EXPECT_EQ(after, before);
}
#endif

}  // namespace
}  // namespace glitchmill

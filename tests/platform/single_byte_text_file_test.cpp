#include "platform/single_byte_text_file.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#ifdef _WIN32
#include "platform/win32/windows_text.h"
#endif
#include "support/open_files.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using testing::ReadText;
using testing::TemporaryFolder;

TEST(SingleByteTextFileTest, WritesLinesWithCrLfAndEmptiesAnExistingFile) {
  TemporaryFolder folder;
  const std::string path = folder.File("out.log");
  testing::WriteBytes(path, std::vector<std::uint8_t>(100, 'x'));
  SingleByteTextFile file;
  file.Create(path);
  file.WriteLine("first");
  file.Write("last");
  file.Close();
  EXPECT_EQ(ReadText(path), "first\r\nlast");
}

TEST(SingleByteTextFileTest, EncodesInWindows1252WithQuestionMarksForTheRest) {
  TemporaryFolder folder;
  const std::string path = folder.File("out.log");
  SingleByteTextFile file;
  file.Create(path);
  file.Write("caf\xC3\xA9 \xE2\x82\xAC \xE6\xBC\xA2 \xC5\xBD \xFF!");
  file.Close();
  EXPECT_EQ(ReadText(path), "caf\xE9 \x80 ? \x8E ?!");
}

#ifdef _WIN32
TEST(SingleByteTextFileTest, TheUtf8CodePageWritesWindows1252LikeOtherSystems) {
  // Under the UTF-8 code page no entry may come out empty: a path of "é" and "日本" is
  // written as it is on Linux.
  const std::string text = "C:\\caf\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC.mp3 \xE2\x82\xAC";
  EXPECT_EQ(win32::SingleByte(text, CP_UTF8), "C:\\caf\xE9\\??.mp3 \x80");
  EXPECT_EQ(win32::SingleByte(text, 1252), win32::SingleByte(text, CP_UTF8));
  // Another single-byte code page keeps its own bytes: Cyrillic in 1251.
  EXPECT_EQ(win32::SingleByte("\xD0\x96\xC3\xA9", 1251), "\xC6?");
}
#endif

TEST(SingleByteTextFileTest, LargeOutputArrivesWhole) {
  TemporaryFolder folder;
  const std::string path = folder.File("big.log");
  SingleByteTextFile file;
  file.Create(path);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "entry " + std::to_string(i);
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  file.Close();
  EXPECT_EQ(ReadText(path), expected);
}

TEST(SingleByteTextFileTest, FailuresNameTheFileOrSayItIsNotOpen) {
  TemporaryFolder folder;
  const std::string path = folder.File("no-such-folder/out.log");
  SingleByteTextFile file;
  try {
    file.Create(path);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), "EInOutError");
    EXPECT_EQ(failure.Message(),
              "Cannot create file \"" + path + "\". " + testing::MissingFolderReason());
  }
  for (auto action : {+[](SingleByteTextFile& f) { f.Write("x"); },
                      +[](SingleByteTextFile& f) { f.WriteLine("x"); },
                      +[](SingleByteTextFile& f) { f.Close(); }}) {
    try {
      action(file);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Message(), "File not open");
    }
  }
}

TEST(SingleByteTextFileTest, NoHandleOutlivesCloseOrDestruction) {
  TemporaryFolder folder;
  const std::size_t before = testing::OpenFileCount();
  {
    SingleByteTextFile closed;
    closed.Create(folder.File("a.log"));
    closed.Close();
    SingleByteTextFile destroyed;
    destroyed.Create(folder.File("b.log"));
    destroyed.WriteLine("kept");
  }
  EXPECT_EQ(testing::OpenFileCount(), before);
  EXPECT_EQ(ReadText(folder.File("b.log")), "kept\r\n");
}

}  // namespace
}  // namespace glitchmill

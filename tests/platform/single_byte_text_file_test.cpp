#include "platform/single_byte_text_file.h"

#include <gtest/gtest.h>

#include "common/failure.h"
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

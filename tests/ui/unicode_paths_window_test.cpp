// A path with characters outside ASCII, from selecting the source to executing the test program.

#include <QCheckBox>
#include <QLabel>
#include <filesystem>

#include "platform/processes.h"
#include "platform/system_encoding.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"
#include "ui/numeric_field.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using glitchmill::testing::CountingBytes;
using glitchmill::testing::ReadBytes;
using glitchmill::testing::ReadText;

class UnicodePathsWindowTest : public testing::WindowTest {
 protected:
  void TearDown() override {
    if (!helper.empty()) glitchmill::testing::EndRunningCopies(helper);
    WindowTest::TearDown();
  }

  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  glitchmill::testing::TemporaryFolder folder;
  std::string helper;
};

TEST_F(UnicodePathsWindowTest, SelectNameRunLogSaveLoadAndExecute) {
  // "café 日本", then "é 日本.bin" inside it.
  const std::filesystem::path inner =
      folder.Path() / std::filesystem::u8path("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
  std::filesystem::create_directory(inner);
  const std::string folderText = folder.File("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
  const std::string source =
      folder.File("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.bin");
  glitchmill::testing::WriteBytes(source, CountingBytes(4096));

  boxes.fileAnswers << QString::fromStdString(source);
  Click(form->Button1);
  EXPECT_EQ(form->Edit1->text().toStdString(), source);
  const std::string target = Unit1().Session.TargetPath;
  EXPECT_EQ(form->Edit5->text().toStdString(), target);
  EXPECT_EQ(target.substr(0, folderText.size()), folderText);
  EXPECT_EQ(form->findChild<QLabel*>("Label5")->text(), "File Length: 00000FFF");

  QTest::mouseClick(form->CheckBox1, Qt::LeftButton);  // Make Log
  form->SpinEdit1->setValue(50);
  Click(form->Button2);
  EXPECT_TRUE(boxes.shown.filter("info:").isEmpty()) << boxes.shown.join(" | ").toStdString();
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(target)));
  EXPECT_NE(ReadBytes(target), CountingBytes(4096));
  const std::string log = ReadText(target + ".log");
  EXPECT_NE(log.find("Copying file \"" + EncodeInSystemCodePage(source) + "\" to \"" +
                     EncodeInSystemCodePage(target) + "\"..."),
            std::string::npos)
      << log;
  const std::size_t rows = Unit1().Combos.RowCount();
  ASSERT_GT(rows, 0u);

  const std::string combos = folder.File("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/\xE6\x97\xA5.cmb");
  boxes.saveAnswers.push_back({QString::fromStdString(combos), 1});
  boxes.confirmations.push_back(true);  // clear the list once saved
  Click(form->Button18);
  EXPECT_EQ(Unit1().Combos.RowCount(), 0u);
  EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(combos)), rows * 8);
  boxes.fileAnswers << QString::fromStdString(combos);
  boxes.confirmations.push_back(false);
  Click(form->Button19);
  EXPECT_EQ(Unit1().Combos.RowCount(), rows);

  helper = folder.File("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/h\xC3\xB4te-" +
                       std::to_string(QCoreApplication::applicationPid()));
  std::filesystem::copy_file(glitchmill::testing::programs::kArgvRecorder,
                             std::filesystem::u8path(helper));
  boxes.fileAnswers << QString::fromStdString(helper);
  Click(form->Button10);
  EXPECT_EQ(form->Edit9->text().toStdString(), helper);
  QTest::mouseClick(form->CheckBox9, Qt::LeftButton);  // quoted: the path is one argument
  Click(form->Button11);
  ASSERT_TRUE(glitchmill::testing::WaitFor(
      [&] { return std::filesystem::exists(std::filesystem::u8path(helper + ".args")); }));
  EXPECT_TRUE(glitchmill::testing::WaitFor([&] {
    return ReadText(helper + ".args") == target + "\n";
  })) << ReadText(helper + ".args");
}

}  // namespace
}  // namespace glitchmill::ui

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QRegularExpression>
#include <filesystem>

#include "support/full_disk.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"
#include "ui/hex_field.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using glitchmill::testing::CountingBytes;
using glitchmill::testing::ReadBytes;
using glitchmill::testing::TemporaryFolder;
using glitchmill::testing::WriteBytes;

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

// The text of `path` up to and including its last folder separator, as the target's name keeps
// it.
QString FolderPartOf(const std::string& path) {
#ifdef _WIN32
  const char* separators = "\\/";
#else
  const char* separators = "/";
#endif
  return QString::fromStdString(path.substr(0, path.find_last_of(separators) + 1));
}

class SourceFilesTest : public testing::WindowTest {
 protected:
  // Selects `path` through "Select File..." as a person would, answering the dialog.
  void Select(const std::string& path) {
    boxes.fileAnswers << QString::fromStdString(path);
    QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  }

  QColor ColourOf(QWidget* field) const { return field->palette().color(QPalette::Text); }
  QString Target() const { return form->Edit5->text(); }
  QString LengthLabel() const { return form->findChild<QLabel*>("Label5")->text(); }

  TemporaryFolder folder;
};

TEST_F(SourceFilesTest, SelectingAFileShowsItsPathsAndLastAddress) {
  struct Case {
    const char* name;
    std::size_t size;
    const char* digits;
    const char* targetPattern;  // after the folder
  };
  const Case cases[] = {
      {"empty.bin", 0, "00000000", "[0-9A-F]{8}\\.bin"},
      {"one.bin", 1, "00000000", "[0-9A-F]{8}\\.bin"},
      {"song.mp3", 256, "000000FF", "[0-9A-F]{8}\\.mp3"},
      {"readme", 3, "00000002", "[0-9A-F]{8}"},
      {"old.data/readme", 3, "00000002", "[0-9A-F]{8}"},
      {"a.tar.gz", 3, "00000002", "[0-9A-F]{8}\\.gz"},
  };
  std::filesystem::create_directory(folder.Path() / "old.data");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File(c.name);
    WriteBytes(path, CountingBytes(c.size));
    Select(path);
    EXPECT_EQ(form->Edit1->text().toStdString(), path);
    const QString folderPart = FolderPartOf(path);
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(folderPart) + c.targetPattern + "$")
            .match(Target())
            .hasMatch())
        << Target().toStdString();
    EXPECT_EQ(Unit1().Session.TargetPath, Target().toStdString());
    EXPECT_EQ(LengthLabel(), QString("File Length: ") + c.digits);
    EXPECT_EQ(form->Edit4->text(), c.digits);
    EXPECT_EQ(ColourOf(form->Edit1), kRed);
    EXPECT_EQ(ColourOf(form->Edit5), kRed);
  }
  // The dialog starts from the name confirmed last.
  boxes.shown.clear();
  QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  EXPECT_EQ(boxes.shown, QStringList{"open: Select File To Corrupt... | " +
                                     QString::fromStdString(folder.File("a.tar.gz"))});
}

TEST_F(SourceFilesTest, AMissingFileBecomesTheSourceButChangesNothingShown) {
  const std::string missing = folder.File("missing.bin");
  Select(missing);
  EXPECT_EQ(Unit1().Session.SourcePath, missing);
  EXPECT_EQ(form->Edit1->text(), "");
  EXPECT_EQ(Target(), "");
  EXPECT_EQ(boxes.shown.size(), 1);  // the dialog only
}

TEST_F(SourceFilesTest, TheTogglesAndOptionsRederiveTheTargetName) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(16));
  Select(source);
  const QString folderPart = FolderPartOf(source);

  // Full path off: a bare name, the colour kept.
  form->PaintPath(form->Edit5, true);
  QTest::mouseClick(form->CheckBox6, Qt::LeftButton);
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}\\.mp3$").match(Target()).hasMatch());
  EXPECT_EQ(ColourOf(form->Edit5), kYellow);
  QTest::mouseClick(form->CheckBox6, Qt::LeftButton);
  EXPECT_TRUE(Target().startsWith(folderPart));

  // Fixed name, then back to a freshly drawn random name.
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Target(), folderPart + "corrupt.mp3");
  EXPECT_EQ(ColourOf(form->Edit5), kRed);
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(QRegularExpression("[0-9A-F]{8}\\.mp3$").match(Target()).hasMatch());

  // Overwriting: the source's own name wins, and New Random FileName does nothing.
  QTest::mouseClick(form->CheckBox4, Qt::LeftButton);
  EXPECT_EQ(Target().toStdString(), source);
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_EQ(Target().toStdString(), source);
  QTest::mouseClick(form->CheckBox4, Qt::LeftButton);
  EXPECT_NE(Target().toStdString(), source);

  // New Random FileName draws a new name.
  const QString before = Target();
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_NE(Target(), before);
}

TEST_F(SourceFilesTest, SetTakesTheFieldAsItIsEvenEmpty) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(16));
  Select(source);
  form->PaintPath(form->Edit5, true);
  form->Edit5->setText("");
  QTest::mouseClick(form->findChild<QPushButton*>("Button4"), Qt::LeftButton);
  EXPECT_EQ(Unit1().Session.TargetPath, "");
  EXPECT_EQ(ColourOf(form->Edit5), kRed);
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Target(), "");
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_TRUE(Target().endsWith("corrupt.mp3"));
}

TEST_F(SourceFilesTest, CopiesGoBothWaysAndNeverChangeAFileCopiedOntoItself) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(256));
  Select(source);
  const std::string target = Unit1().Session.TargetPath;
  WriteBytes(target, {1, 2, 3});
  QTest::mouseClick(form->findChild<QPushButton*>("Button20"), Qt::LeftButton);
  EXPECT_EQ(ReadBytes(target), CountingBytes(256));

  WriteBytes(target, {9, 9});
  QTest::mouseClick(form->CheckBox8, Qt::LeftButton);  // hide while copying
  QTest::mouseClick(form->findChild<QPushButton*>("Button21"), Qt::LeftButton);
  EXPECT_EQ(ReadBytes(source), (std::vector<std::uint8_t>{9, 9}));
  EXPECT_FALSE(form->isHidden());
  EXPECT_EQ(form->findChild<QLabel*>("Label5")->text(), "File Length: 000000FF");

  QTest::mouseClick(form->CheckBox4, Qt::LeftButton);  // target is the source itself now
  QTest::mouseClick(form->findChild<QPushButton*>("Button20"), Qt::LeftButton);
  QTest::mouseClick(form->findChild<QPushButton*>("Button21"), Qt::LeftButton);
  EXPECT_EQ(ReadBytes(source), (std::vector<std::uint8_t>{9, 9}));
  EXPECT_TRUE(boxes.shown.filter("info:").isEmpty());
}

TEST_F(SourceFilesTest, ACopyThatFailsSaysSoAndChangesNothing) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(256));
  Select(source);
  const std::string target = Unit1().Session.TargetPath;
  WriteBytes(target, {1, 2, 3});
  std::filesystem::remove(source);  // gone since it was selected
  boxes.shown.clear();
  QTest::mouseClick(form->findChild<QPushButton*>("Button20"), Qt::LeftButton);
  EXPECT_EQ(boxes.shown,
            QStringList{QString("info: Exception caught. \nEInOutError: Cannot copy \"%1\" to "
                                "\"%2\". %3")
                            .arg(source.c_str(), target.c_str(),
                                 glitchmill::testing::MissingFileReason().c_str())});
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SourceFilesTest, ACopyCutShortLeavesTheSourceWholeAndACopyThroughALinkKeepsIt) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(4096));
  Select(source);
  const std::string target = Unit1().Session.TargetPath;
  WriteBytes(target, CountingBytes(8192));
  // "Corrupted -> Original" onto a disk that fills halfway: the source is still the source.
  if (glitchmill::testing::kFullDiskCanBeFaked) {
    const std::string problem = glitchmill::testing::RunWithFullDiskAt(5000, [&]() -> std::string {
      boxes.shown.clear();
      QTest::mouseClick(form->findChild<QPushButton*>("Button21"), Qt::LeftButton);
      if (boxes.shown.filter("info: Exception caught.").size() != 1)
        return "boxes: " + boxes.shown.join(" / ").toStdString();
      if (ReadBytes(source) != CountingBytes(4096)) return "the source changed";
      if (glitchmill::testing::NamesIn(folder.Path()).size() != 2) return "a partial copy stayed";
      return "";
    });
    EXPECT_EQ(problem, "");
  }

  // "Original -> Corrupted" onto a target that is a symbolic link: what it points to is
  // replaced, and the link stays.
  std::filesystem::create_directory(folder.Path() / "elsewhere");
  WriteBytes(folder.File("elsewhere/kept.mp3"), {1, 2, 3});
  std::filesystem::remove(target);
  std::error_code error;
  std::filesystem::create_symlink(folder.Path() / "elsewhere" / "kept.mp3", target, error);
  if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
  QTest::mouseClick(form->findChild<QPushButton*>("Button20"), Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::is_symlink(target));
  EXPECT_EQ(ReadBytes(folder.File("elsewhere/kept.mp3")), CountingBytes(4096));
}

TEST_F(SourceFilesTest, ADeleteTheSystemRefusesSaysSo) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's read-only attribute does not keep its files from being deleted";
#endif
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(4));
  Select(source);
  boxes.shown.clear();
  boxes.confirmations = {true};
  // A folder without write access keeps its files.
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string problem = glitchmill::testing::RunUnprivileged([&]() -> std::string {
    DoubleClick(form->Edit1, {20, 5});
    const QString expected = QString("info: Cannot delete file \"%1\".").arg(source.c_str());
    return boxes.shown.size() == 2 && boxes.shown[1] == expected
               ? ""
               : boxes.shown.join(" | ").toStdString();
  });
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(std::filesystem::exists(source));
}

TEST_F(SourceFilesTest, DeletingAsksFirstAndResetsTheCaret) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(4));
  Select(source);
  boxes.shown.clear();

  boxes.confirmations = {false};
  DoubleClick(form->Edit1, {20, 5});
  EXPECT_EQ(
      boxes.shown,
      QStringList{QString("confirm: Do you want to delete file \"%1\"?").arg(source.c_str())});
  EXPECT_TRUE(std::filesystem::exists(source));
  EXPECT_FALSE(form->Edit1->hasSelectedText());
  EXPECT_EQ(form->Edit1->cursorPosition(), 0);

  // The target field offers what it shows, typed or not.
  const std::string typed = folder.File("typed.bin");
  WriteBytes(typed, {1});
  form->Edit5->setText(QString::fromStdString(typed));
  boxes.confirmations = {true};
  DoubleClick(form->Edit5, {20, 5});
  EXPECT_FALSE(std::filesystem::exists(typed));
  EXPECT_EQ(form->Edit5->text().toStdString(), typed);

  boxes.confirmations = {true};
  DoubleClick(form->Edit1, {20, 5});
  EXPECT_FALSE(std::filesystem::exists(source));
  // Gone: no second question.
  boxes.shown.clear();
  DoubleClick(form->Edit1, {20, 5});
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_EQ(form->Edit1->text().toStdString(), source);
}

TEST_F(SourceFilesTest, ARunGoesFromSelectionToACorruptedCopy) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(256));
  Select(source);
  QTest::mouseClick(form->RadioButton4, Qt::LeftButton);
  form->Edit2->setText("00000020");
  QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  const std::string target = Unit1().Session.TargetPath;
  auto expected = CountingBytes(256);
  expected[0x20] = 0;
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(ReadBytes(source), CountingBytes(256));
  EXPECT_EQ(ColourOf(form->Edit1), kYellow);
  EXPECT_EQ(ColourOf(form->Edit5), kYellow);
}

TEST_F(SourceFilesTest, ARandomNameEveryRunPaintsTheNewNameRed) {
  const std::string source = folder.File("song.mp3");
  WriteBytes(source, CountingBytes(16));
  Select(source);
  QTest::keyClick(form.get(), Qt::Key_A, Qt::ControlModifier);
  const std::string first = Unit1().Session.TargetPath;
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_NE(Unit1().Session.TargetPath, first);
  EXPECT_EQ(ColourOf(form->Edit1), kYellow);
  EXPECT_EQ(ColourOf(form->Edit5), kRed);
}

TEST_F(SourceFilesTest, AReadOnlySourceIsReportedAfterItsPathsAreShown) {
  GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS();
  const std::string first = folder.File("first.bin");
  WriteBytes(first, CountingBytes(16));
  Select(first);
  const std::string source = folder.File("read-only.bin");
  WriteBytes(source, CountingBytes(256));
  glitchmill::testing::MakeReadOnly(source);
  // Root ignores permissions: the check runs in a child that dropped them.
  const std::string problem = glitchmill::testing::RunUnprivileged([&]() -> std::string {
#ifndef _WIN32
    ::alarm(30);  // a child that hangs fails instead of stalling the run
#endif
    boxes.shown.clear();
    Select(source);
    const QStringList expected{"open: Select File To Corrupt... | " + QString::fromStdString(first),
                               "info: Exception caught. \nEInOutError: Cannot open file \"" +
                                   QString::fromStdString(source) + "\". " +
                                   QString::fromStdString(
                                       glitchmill::testing::PermissionDeniedReason())};
    if (boxes.shown != expected) return "boxes: " + boxes.shown.join(" / ").toStdString();
    if (form->Edit1->text().toStdString() != source) return "Edit1 not updated";
    if (!Target().endsWith(".bin") || Target().contains("first")) return "Edit5 not updated";
    if (LengthLabel() != "File Length: 0000000F") return "length changed";
    if (Unit1().Session.LastAddress != 15) return "LastAddress changed";
    return "";
  });
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace glitchmill::ui

#include "support/temporary_folder.h"
#include "ui/hex_field.h"
#include "ui/numeric_field.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using glitchmill::testing::CountingBytes;
using glitchmill::testing::ReadBytes;
using glitchmill::testing::TemporaryFolder;
using testing::WindowTest;

// Notes whether a widget was ever hidden.
struct HideWatcher : QObject {
  explicit HideWatcher(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden = true;
    return false;
  }
  bool hidden = false;
};

class WindowRunTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    source = folder.File("song.mp3");
    target = folder.File("0A1B2C3D.mp3");
    glitchmill::testing::WriteBytes(source, CountingBytes(256));
    Unit1().Session.SourcePath = source;
    Unit1().Session.TargetPath = target;
    form->Edit1->setText(QString::fromStdString(source));
    form->Edit5->setText(QString::fromStdString(target));
  }

  TemporaryFolder folder;
  std::string source;
  std::string target;
};

TEST_F(WindowRunTest, CorruptSelectedFileRunsWithTheSettingsOfTheControls) {
  QTest::mouseClick(form->RadioButton4, Qt::LeftButton);
  form->Edit2->setText("00000010");
  QTest::mouseClick(form->RadioButton10, Qt::LeftButton);
  form->SpinEdit1->setValue(5);
  QTest::mouseClick(form->CheckBox7, Qt::LeftButton);  // no reseed: nothing random here anyway
  QTest::mouseClick(form->Button2, Qt::LeftButton);

  auto expected = CountingBytes(256);
  expected[0x10] = 0x15;
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_EQ(form->Edit1->palette().color(QPalette::Text), QColor(255, 255, 0));
  EXPECT_EQ(form->Edit5->palette().color(QPalette::Text), QColor(255, 255, 0));
  EXPECT_EQ(Unit1().Session.LastOldValue, 0x14);
}

TEST_F(WindowRunTest, AllBytesInRangeShowsItsCountInTheCountField) {
  QTest::mouseClick(form->RadioButton12, Qt::LeftButton);
  form->Edit3->setText("00000010");
  form->Edit4->setText("0000001F");
  QTest::mouseClick(form->RadioButton2, Qt::LeftButton);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->SpinEdit1->value(), 16);
  EXPECT_EQ(ReadBytes(target)[0x1F], 0);
}

TEST_F(WindowRunTest, AFailedRunShowsItsMessageAfterTheWindowComesBack) {
  QTest::mouseClick(form->CheckBox8, Qt::LeftButton);  // hide while processing
  QTest::mouseClick(form->RadioButton4, Qt::LeftButton);
  form->Edit2->setText("00001000");
  HideWatcher watcher(form.get());
  bool visibleAtTheBox = false;
  boxes.whenShown = [&] { visibleAtTheBox = !form->isHidden(); };
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(boxes.shown, QStringList{"info: Incorrect hex expression?"});
  EXPECT_TRUE(watcher.hidden);
  EXPECT_TRUE(visibleAtTheBox);
  EXPECT_FALSE(form->isHidden());
  EXPECT_EQ(form->Edit1->palette().color(QPalette::Text), QColor(255, 0, 0));
}

}  // namespace
}  // namespace glitchmill::ui

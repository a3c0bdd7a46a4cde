#include <QProgressDialog>
#include <QWindow>
#include <QTimer>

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

// Notes whether a widget was ever hidden, or blocked by a modal window (which makes Qt drop
// the window system's close: the title bar's and Alt+F4).
struct HideWatcher : QObject {
  explicit HideWatcher(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden = true;
    if (event->type() == QEvent::WindowBlocked) blocked = true;
    return false;
  }
  bool hidden = false;
  bool blocked = false;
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

// While a long run's progress shows: what the test saw, and what it did then.
struct WhileTheProgressShows {
  QString label;
  bool inputKeptAway = false;
  bool repainted = false;
  bool formHiddenThroughout = true;
};

TEST_F(WindowRunTest, ALongRunShowsItsProgressRepaintsAndEndsOnCancelOrClose) {
  struct Case {
    bool hideWindow;
    bool closeTheWindow;  // instead of Cancel
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.hideWindow) + std::to_string(c.closeTheWindow));
    form->show();
    boxes.shown.clear();
    // A billion iterations on 4 MiB: far longer than a second.
    glitchmill::testing::WriteBytes(source, CountingBytes(4 << 20));
    form->SpinEdit1->setValue(999999999);
    form->CheckBox8->setChecked(c.hideWindow);
    form->CheckBox2->setChecked(false);  // not a billion rows

    WhileTheProgressShows seen;
    HideWatcher watcher(form.get());
    int paints = 0;
    int ticksShown = 0;
    struct PaintCounter : QObject {
      explicit PaintCounter(int& paints) : paints(paints) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
      }
      int& paints;
    } counter(paints);
    form->ListBox1->installEventFilter(&counter);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = form->findChild<QProgressDialog*>("LongWorkProgress");
      if (dialog == nullptr || !dialog->isVisible()) return;
      seen.formHiddenThroughout = seen.formHiddenThroughout && form->isHidden();
      if (++ticksShown == 1) {
        // A click on the window behind changes nothing while the work goes on.
        const bool before = form->CheckBox5->isChecked();
        QTest::mouseClick(form->CheckBox5, Qt::LeftButton);
        seen.inputKeptAway = form->CheckBox5->isChecked() == before;
        paints = 0;
        form->ListBox1->viewport()->update();
        form->ListBox1->update();
        return;
      }
      if (ticksShown < 5) return;
      seen.label = dialog->labelText();
      seen.repainted = paints > 0;
      watch.stop();
      if (c.closeTheWindow) {
        // Through the window system, as the title bar's close and Alt+F4 come.
        form->windowHandle()->close();
      } else {
        QTest::keyClick(dialog, Qt::Key_Escape);  // as its Cancel button does
      }
    });
    watch.start(20);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QApplication::processEvents();  // a window closed meanwhile closes now
    form->ListBox1->removeEventFilter(&counter);

    EXPECT_TRUE(seen.label.startsWith("Corrupting: ")) << seen.label.toStdString();
    EXPECT_TRUE(seen.label.contains(" of 999,999,999 iterations, about "))
        << seen.label.toStdString();
    EXPECT_TRUE(seen.inputKeptAway);
    EXPECT_FALSE(watcher.blocked) << "a close from the title bar would be refused";
    EXPECT_EQ(seen.repainted, !c.hideWindow);
    EXPECT_EQ(seen.formHiddenThroughout, c.hideWindow);
    EXPECT_EQ(boxes.shown, QStringList{"info: Exception caught. \nEAbort: Operation aborted"});
    EXPECT_NE(ReadBytes(target), CountingBytes(4 << 20)) << "what was written stays";
    EXPECT_EQ(form->isVisible(), !c.closeTheWindow);
    EXPECT_EQ(form->findChild<QProgressDialog*>("LongWorkProgress"), nullptr);
  }
}

}  // namespace
}  // namespace glitchmill::ui

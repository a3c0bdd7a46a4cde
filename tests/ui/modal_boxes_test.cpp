// The real Qt boxes, answered by a timer that finds them on screen.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/modal_boxes.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

// Runs `answer` on the first modal box that opens.
void WhenABoxOpens(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(box);
    }
  });
  timer->start(10);
}

TEST(QtModalBoxesTest, InformationAndFailureBoxesCarryTheApplicationTitle) {
  QtModalBoxes boxes;
  QString title;
  QString text;
  WhenABoxOpens([&](QWidget* box) {
    title = box->windowTitle();
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  boxes.ShowInformation("Hello\nthere");
  EXPECT_EQ(title, "ZEMU Glitchmill v2.1");
  EXPECT_EQ(text, "Hello\nthere");

  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenABoxOpens([&](QWidget* box) {
    title = box->windowTitle();
    icon = static_cast<QMessageBox*>(box)->icon();
    static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  boxes.ShowFailureReport("Broken.");
  EXPECT_EQ(title, "ZEMU Glitchmill v2.1");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtModalBoxesTest, ConfirmationIsTitledConfirmWithYesAsDefault) {
  QtModalBoxes boxes;
  QString title;
  bool yesIsDefault = false;
  WhenABoxOpens([&](QWidget* box) {
    auto* message = static_cast<QMessageBox*>(box);
    title = message->windowTitle();
    yesIsDefault = message->defaultButton() == message->button(QMessageBox::Yes);
    message->defaultButton()->click();
  });
  EXPECT_TRUE(boxes.Confirm("Sure?"));
  EXPECT_EQ(title, "Confirm");
  EXPECT_TRUE(yesIsDefault);
  WhenABoxOpens([](QWidget* box) { static_cast<QMessageBox*>(box)->reject(); });
  EXPECT_FALSE(boxes.Confirm("Sure?"));
}

TEST(QtModalBoxesTest, ThePromptOffersItsDefaultSelectedAndLimitsItsText) {
  QtModalBoxes boxes;
  QString selected;
  int limit = 0;
  WhenABoxOpens([&](QWidget* box) {
    auto* field = box->findChild<QLineEdit*>();
    selected = field->selectedText();
    limit = field->maxLength();
    field->setText("typed");
    static_cast<QInputDialog*>(box)->accept();
  });
  EXPECT_EQ(boxes.PromptText("Title", "Prompt", "default"), "typed");
  EXPECT_EQ(selected, "default");
  EXPECT_EQ(limit, 255);
  WhenABoxOpens([](QWidget* box) { static_cast<QInputDialog*>(box)->reject(); });
  EXPECT_EQ(boxes.PromptText("Title", "Prompt", "default"), std::nullopt);
}

TEST(QtModalBoxesTest, TheSaveDialogFitsItsNameToTheChosenFilterWhileOpen) {
  QtModalBoxes boxes;
  FileDialog dialog{"Select file to save combos in...",
                    {"Combo Files (*.cmb)", AnyFilesFilter("Any Files")},
                    "combos.txt",
                    0};
  const auto fit = [](const QString& name, int filter) {
    return filter == 0 ? name.section('.', 0, 0) + ".cmb" : name.section('.', 0, 0);
  };
  QString onShow;
  QString afterSwitch;
  WhenABoxOpens([&](QWidget* box) {
    // The fitting runs from a zero timer once the dialog is up.
    QApplication::processEvents();
    auto* name = box->findChild<QLineEdit*>("fileNameEdit");
    auto* filters = box->findChild<QComboBox*>("fileTypeCombo");
    onShow = name->text();
    filters->setFocus();
    QTest::keyClick(filters, Qt::Key_Down);
    afterSwitch = name->text();
    static_cast<QFileDialog*>(box)->reject();
  });
  EXPECT_FALSE(boxes.ChooseFileToSave(dialog, fit));
  EXPECT_EQ(onShow, "combos.cmb");
  EXPECT_EQ(afterSwitch, "combos");
}

TEST(QtModalBoxesTest, AChosenFileIsKeptWithTheSystemsSeparators) {
  QtModalBoxes boxes;
  const QString path = QDir::tempPath() + "/glitchmill-dialog-" +
                       QString::number(QCoreApplication::applicationPid()) + ".bin";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  FileDialog dialog{"Select File To Corrupt...", {AnyFilesFilter("Any File")}, "", 0};
  WhenABoxOpens([&](QWidget* box) {
    box->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    static_cast<QDialog*>(box)->accept();  // as the Open button does
  });
  EXPECT_TRUE(boxes.ChooseFileToOpen(dialog));
  // C:\...\glitchmill-dialog-N.bin on Windows, the path itself elsewhere.
  EXPECT_EQ(dialog.FileName, QDir::toNativeSeparators(path));
#ifdef _WIN32
  EXPECT_FALSE(dialog.FileName.contains('/'));
#endif
  QFile::remove(path);
}

}  // namespace
}  // namespace glitchmill::ui

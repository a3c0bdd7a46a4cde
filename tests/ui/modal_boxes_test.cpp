// The real Qt boxes, answered by a timer that finds them on screen.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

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

TEST(QtModalBoxesTest, AQuestionToldClosedFromNo) {
  QtModalBoxes boxes;
  WhenABoxOpens(
      [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); });
  EXPECT_EQ(boxes.Ask("Sure?"), std::optional<bool>(false));
  for (const bool byEscape : {true, false}) {
    WhenABoxOpens([byEscape](QWidget* box) {
      if (byEscape) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->close();
      }
    });
    EXPECT_EQ(boxes.Ask("Sure?"), std::nullopt) << byEscape;
  }
  WhenABoxOpens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_FALSE(boxes.Confirm("Sure?"));
}

// A file named like markup is shown by its name, in every kind of box.
TEST(QtModalBoxesTest, EveryBoxShowsItsTextAsItIs) {
  QtModalBoxes boxes;
  const QString name = "a<b>bold.bin";
  const std::vector<std::function<void()>> shows = {
      [&] { boxes.ShowInformation(name); },
      [&] { boxes.Confirm(name); },
      [&] { boxes.Ask(name); },
      [&] { boxes.ShowFailureReport(name); },
      [&] { boxes.JudgeRun(name); },
  };
  for (std::size_t k = 0; k < shows.size(); ++k) {
    SCOPED_TRACE(k);
    Qt::TextFormat format = Qt::AutoText;
    WhenABoxOpens([&](QWidget* box) {
      format = static_cast<QMessageBox*>(box)->textFormat();
      box->close();
    });
    shows[k]();
    EXPECT_EQ(format, Qt::PlainText);
  }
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

#ifndef _WIN32
// The names a file dialog lists once its folder was read (the folder is read in the background;
// up to 30 s on a busy machine).
QStringList ListedNames(QWidget* box, const QString& expected) {
  auto* view = box->findChild<QListView*>("listView");
  QStringList names;
  for (int i = 0; i < 3000 && !names.contains(expected); ++i) {
    QTest::qWait(10);
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names << view->model()->index(row, 0, root).data().toString();
  }
  names.sort();
  return names;
}
#endif

TEST(QtModalBoxesTest, TheProgramsFilterShowsWhatCanBeExecuted) {
#ifdef _WIN32
  EXPECT_EQ(ProgramsFilter("Executables"), "Executables (*.exe)");
#else
  QTemporaryDir folder;
  for (const QString name : {"tool", "notes.txt"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (name == "tool") file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  }
  QtModalBoxes boxes;
  FileDialog dialog{"Select File To Execute...",
                    {ProgramsFilter("Executables"), AnyFilesFilter("Any Files")},
                    folder.filePath("x"),
                    0,
                    0};
  QStringList programs;
  QStringList everything;
  WhenABoxOpens([&](QWidget* box) {
    programs = ListedNames(box, "tool");
    auto* filters = box->findChild<QComboBox*>("fileTypeCombo");
    filters->setFocus();
    QTest::keyClick(filters, Qt::Key_Down);
    everything = ListedNames(box, "notes.txt");
    static_cast<QFileDialog*>(box)->reject();
  });
  EXPECT_FALSE(boxes.ChooseFileToOpen(dialog));
  EXPECT_EQ(programs, QStringList{"tool"});
  EXPECT_EQ(everything, (QStringList{"notes.txt", "tool"}));
#endif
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

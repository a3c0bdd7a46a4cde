#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <QClipboard>
#include <QGuiApplication>

#include "combos/combination_file.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"
#include "ui/combination_table_model.h"
#include "ui/hunt_dialog.h"
#include "ui/numeric_field.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

#ifdef _WIN32
constexpr double kTimeoutSeconds = 3;
#else
constexpr double kTimeoutSeconds = 1.5;
#endif

// A source of 32 zero bytes adopted in the window, four bytes changed a run, and the parser with
// planted faults (byte 3 and byte 11 crash in two functions, 5 aborts, 7 hangs, 9 exits with 4)
// under a name of the test's own as the file to execute.
class HuntWindowTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    source = folder.File("song.bin");
    glitchmill::testing::WriteBytes(source, Bytes(32, 0));
    boxes.fileAnswers << QString::fromStdString(source);
    QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    // A name of this test's own (its folder's): tests running at once each look for theirs.
    parser = programs.File("fault-" + programs.Path().filename().string() +
                           std::string(glitchmill::testing::kExecutableSuffix));
    std::filesystem::copy_file(glitchmill::testing::programs::kFaultParser,
                               std::filesystem::u8path(parser));
    Unit1().TestHostPath = parser;
    form->Edit9->setText(QString::fromStdString(parser));
    form->CheckBox9->setChecked(true);
    form->SpinEdit1->setValue(4);
    boxes.shown.clear();
  }

  void WhenDialogShows(std::function<void(HuntDialog&)> act) { WindowTest::WhenDialogShows(act); }

  // Calls `act` once `reached` holds for `dialog`, looking every 20 ms while the dialog lives.
  static void WhenDialogReaches(HuntDialog& dialog, std::function<bool()> reached,
                                std::function<void()> act) {
    auto* timer = new QTimer(&dialog);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, reached, act] {
      if (!reached()) return;
      timer->stop();
      act();
    });
    timer->start();
  }

  // Calls `act` once the hunt in `dialog` has ended (its Cancel became Close).
  static void WhenHuntEnds(HuntDialog& dialog, std::function<void()> act) {
    WhenDialogReaches(
        dialog,
        [&dialog] {
          return !dialog.Running() &&
                 dialog.findChild<QPushButton*>("CancelButton")->text() == "Close";
        },
        act);
  }

  // Calls `act` once the hunt in `dialog` is past its clean run and has made a run of its own.
  static void WhenARunIsDone(HuntDialog& dialog, std::function<void()> act) {
    WhenDialogReaches(
        dialog, [&dialog] { return dialog.findChild<QProgressBar*>("HuntProgress")->value() >= 1; },
        act);
  }

  void Choose(HuntDialog& dialog, int runs, const char* when, bool narrow) {
    dialog.findChild<QSpinBox*>("RunsField")->setValue(runs);
    dialog.findChild<QSpinBox*>("JobsField")->setValue(2);
    dialog.findChild<QLineEdit*>("WhenField")->setText(when);
    dialog.findChild<QDoubleSpinBox*>("TimeoutField")->setValue(kTimeoutSeconds);
    dialog.findChild<QCheckBox*>("NarrowChoice")->setChecked(narrow);
    dialog.findChild<QLineEdit*>("OutFolderField")
        ->setText(QString::fromStdString(
            (std::filesystem::path(source).parent_path() / "hunt").string()));
    QTest::mouseClick(dialog.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
  }

  glitchmill::testing::TemporaryFolder folder;
  glitchmill::testing::TemporaryFolder programs;
  std::string source;
  std::string parser;
};

TEST_F(HuntWindowTest, TheGroupsMenuHuntsFillsTheBucketsAndLoadsOneIntoTheList) {
  form->Combos->Append({0x01, 0x02, 0x30});
  WhenMenuShows();
  QString corruption;
  int buckets = 0;
  QString narrowed;
  WhenDialogShows([&](HuntDialog& dialog) {
    corruption = dialog.findChild<QLabel*>("CorruptionSummary")->text();
    Choose(dialog, 24, "crash,hang,nonzero", true);
    WhenHuntEnds(dialog, [&] {
      auto* table = dialog.findChild<QTableWidget*>("BucketTable");
      buckets = table->rowCount();
      // For the README: GLITCHMILL_SCREENSHOTS=FOLDER keeps a picture of the dialog there.
      if (const char* screenshots = std::getenv("GLITCHMILL_SCREENSHOTS"))
        dialog.grab().save(QString(screenshots) + "/hunt-dialog.png");
      // The window draws the campaign's seed from the clock: which faults it hits varies, but
      // 24 runs of 4 changed bytes in 32 practically always hit one.
      if (buckets == 0) return;
      table->selectRow(0);
      narrowed = table->item(0, 5)->text();
      QTest::mouseClick(dialog.findChild<QPushButton*>("LoadIntoListButton"), Qt::LeftButton);
    });
  });
  boxes.confirmations.push_back(true);
  // A right click on Execute.
  QPushButton* execute = form->Button11;
  QContextMenuEvent request(QContextMenuEvent::Mouse, execute->rect().center(),
                            execute->mapToGlobal(execute->rect().center()));
  QApplication::sendEvent(execute, &request);

  EXPECT_EQ(offered, QStringList{"Hunt..."});
  EXPECT_EQ(corruption, "4 iterations: random addresses, random values, any old value.");
  ASSERT_GE(buckets, 1);
  EXPECT_EQ(boxes.shown, QStringList{"confirm: Clear combo list before loading?"});
  // The list holds the bucket's narrowed rows, and nothing of what it held before.
  std::vector<Combination> rows;
  CombinationFileReader reader;
  ReadCombinationFile(
      reader,
      (std::filesystem::path(source).parent_path() / "hunt" / narrowed.toStdString()).string(),
      [] {}, [&](const Combination& row) { rows.push_back(row); });
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(Unit1().Combos.RowCount(), rows.size());
  EXPECT_EQ(form->Combos->index(0, 2).data().toString(),
            QString("%1").arg(rows[0].Address, 8, 16, QChar('0')).toUpper());
  EXPECT_EQ(glitchmill::testing::ReadBytes(source), Bytes(32, 0));
}

TEST_F(HuntWindowTest, CancelAndClosingTheWindowEndTheHuntAndItsRuns) {
  // Slow runs: the hunt is still at it when it is cancelled.
  form->Edit11->setText(" sleep:50");
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "closing the window" : "Cancel");
    QString status;
    WhenDialogShows([&](HuntDialog& dialog) {
      Choose(dialog, 100000, "hang,nonzero", false);
      // A hunt cancelled while it tries the clean source leaves no campaign behind: this one
      // is cancelled once it has runs of its own to keep.
      WhenARunIsDone(dialog, [&] {
        if (closeWindow) {
          form->close();
          return;
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        WhenHuntEnds(dialog, [&] {
          status = dialog.findChild<QLabel*>("HuntStatus")->text();
          QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
      });
    });
    form->HuntForFaults();
    EXPECT_TRUE(glitchmill::testing::WaitFor([&] {
      return !glitchmill::testing::ProgramRunning(parser);
    })) << "a run is still going";
    if (closeWindow) {
      EXPECT_FALSE(form->isVisible());
    } else {
      EXPECT_TRUE(status.startsWith("Cancelled after ")) << status.toStdString();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(source).parent_path() / "hunt" /
                                      "campaign.json"));
}

TEST_F(HuntWindowTest, EachPhaseIsShownAsItGoesAndCrashesAreNamed) {
  // Slow runs, so that each phase lasts long enough to be seen.
  form->Edit11->setText(" sleep:40");
  QStringList seen;
  QStringList signatures;
  QString copied;
  QString reproduced;
  QString stackTip;
  int copiedCode = 0;
  WhenDialogShows([&](HuntDialog& dialog) {
    auto* status = dialog.findChild<QLabel*>("HuntStatus");
    auto* watch = new QTimer(&dialog);
    QObject::connect(watch, &QTimer::timeout, [&, status] {
      const QString now = status->text().section(':', 0, 0).section(' ', 0, 1);
      if (seen.isEmpty() || seen.back() != now) seen << now;
    });
    watch->start(5);
    Choose(dialog, 24, "crash,nonzero", true);
    WhenHuntEnds(dialog, [&] {
      auto* table = dialog.findChild<QTableWidget*>("BucketTable");
      for (int row = 0; row < table->rowCount(); ++row) signatures << table->item(row, 3)->text();
      // A crash's bucket, copied as a line for the shell.
      for (int row = 0; row < table->rowCount(); ++row) {
        const QString signature = table->item(row, 3)->text();
        if (!signature.startsWith("crash ")) continue;
        table->selectRow(row);
        stackTip = table->item(row, 3)->toolTip();
        QTest::mouseClick(dialog.findChild<QPushButton*>("CopyCommandLineButton"), Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        copiedCode = signature.section(' ', 2, 2).toInt();
        break;
      }
      QTest::mouseClick(dialog.findChild<QPushButton*>("OpenFolderButton"), Qt::LeftButton);
      // Run once again, the crash's bucket gives its own fault.
      QTest::mouseClick(dialog.findChild<QPushButton*>("ReproduceButton"), Qt::LeftButton);
      auto* status = dialog.findChild<QLabel*>("HuntStatus");
      WhenDialogReaches(
          dialog, [status] { return status->text().startsWith("Bucket "); },
          [&dialog, status, &reproduced] {
            reproduced = status->text();
            QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
          });
    });
  });
  form->HuntForFaults();
  SCOPED_TRACE(seen.join(" | ").toStdString());
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.front(), "Trying the");
  const auto at = [&](const QString& phase) { return seen.indexOf(phase); };
  ASSERT_GE(at("Narrowing bucket"), 0);
  EXPECT_LT(at("Trying the"), at("Narrowing bucket"));
  // A crash's code by name as well as number.
  ASSERT_FALSE(signatures.isEmpty());
  for (const QString& signature : signatures) {
    if (!signature.startsWith("crash ")) continue;
#ifdef _WIN32
    EXPECT_TRUE(signature.startsWith("crash ACCESS_VIOLATION 0xC0000005") ||
                signature.startsWith("crash 3"))  // abort() ends a Windows program with 3
        << signature.toStdString();
#else
    EXPECT_TRUE(signature.startsWith("crash SIGSEGV 11") || signature.startsWith("crash SIGABRT 6"))
        << signature.toStdString();
#endif
  }
}

TEST_F(HuntWindowTest, GoOnResumesACancelledHuntWithItsBucketsAndTheDialogKeepsItsChoices) {
  form->Edit11->setText(" sleep:30");
  QStringList before;
  QStringList resumedAtOnce;
  QString goOn;
  bool goOnEnabled = false;
  WhenDialogShows([&](HuntDialog& dialog) {
    auto* table = dialog.findChild<QTableWidget*>("BucketTable");
    const auto rows = [table] {
      QStringList texts;
      for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text() + " " + table->item(row, 3)->text();
      return texts;
    };
    dialog.findChild<QSpinBox*>("RunsField")->setValue(2000);
    dialog.findChild<QSpinBox*>("JobsField")->setValue(1);
    dialog.findChild<QLineEdit*>("WhenField")->setText("crash,nonzero");
    dialog.findChild<QDoubleSpinBox*>("TimeoutField")->setValue(kTimeoutSeconds);
    dialog.findChild<QLineEdit*>("OutFolderField")
        ->setText(QString::fromStdString(folder.File("hunt")));
    QTest::mouseClick(dialog.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
    // Cancelled once it has two buckets.
    // (The dialog's own objects are taken by value: this lambda has returned by then.)
    WhenDialogReaches(dialog, [table] { return table->rowCount() >= 2; }, [&, table, rows] {
      QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
      WhenHuntEnds(dialog, [&, table, rows] {
        before = rows();
        auto* start = dialog.findChild<QPushButton*>("StartButton");
        goOn = start->text();
        goOnEnabled = start->isEnabled();
        QTest::mouseClick(start, Qt::LeftButton);
        // The buckets found before are back before the runs go on.
        WhenDialogReaches(
            dialog, [&, table] { return table->rowCount() >= before.size(); },
            [&, rows] {
              resumedAtOnce = rows().mid(0, static_cast<int>(before.size()));
              QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
              WhenHuntEnds(dialog, [&] {
                QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
              });
            });
      });
    });
  });
  form->HuntForFaults();
  EXPECT_EQ(goOn, "Go on");
  EXPECT_TRUE(goOnEnabled);
  ASSERT_GE(before.size(), 2);
  EXPECT_EQ(resumedAtOnce, before);

  // Opened again, the dialog offers what was chosen.
  HuntChoices offered;
  WhenDialogShows([&](HuntDialog& dialog) {
    offered = dialog.Choices();
    dialog.reject();
  });
  form->HuntForFaults();
  EXPECT_EQ(offered.Runs, 2000);
  EXPECT_EQ(offered.Jobs, 1);
  EXPECT_EQ(offered.WhenText, "crash,nonzero");
  EXPECT_DOUBLE_EQ(offered.TimeoutSeconds, kTimeoutSeconds);
  EXPECT_EQ(offered.OutFolder, folder.File("hunt"));
}

TEST_F(HuntWindowTest, ARefusalWrapsInASmallDialogAndSaysItInTheDialogsUnits) {
  const std::string out = folder.File("hunt");
  // A campaign of two runs with a 1.5 s timeout...
  WhenDialogShows([&](HuntDialog& dialog) {
    Choose(dialog, 2, "crash,hang,nonzero", false);
    WhenHuntEnds(dialog, [&] {
      QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
  });
  form->HuntForFaults();
  // ...then another in its folder, chosen with Browse.
  QString status;
  int widest = 0;
  QString chosenFolder;
  boxes.folderAnswers << QString::fromStdString(out);
  WhenDialogShows([&](HuntDialog& dialog) {
    dialog.resize(640, 480);
    dialog.findChild<QLineEdit*>("OutFolderField")->setText("elsewhere");
    QTest::mouseClick(dialog.findChild<QPushButton*>("BrowseOutFolderButton"), Qt::LeftButton);
    chosenFolder = dialog.findChild<QLineEdit*>("OutFolderField")->text();
    dialog.findChild<QLineEdit*>("WhenField")->setText("crash");
    dialog.findChild<QDoubleSpinBox*>("TimeoutField")->setValue(10);
    QTest::mouseClick(dialog.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
    WhenHuntEnds(dialog, [&] {});
    WhenDialogReaches(
        dialog, [&] { return dialog.findChild<QPushButton*>("StartButton")->isEnabled(); },
        [&] {
          status = dialog.findChild<QLabel*>("HuntStatus")->text();
          widest = dialog.minimumSizeHint().width();
          dialog.reject();
        });
  });
  form->HuntForFaults();
  EXPECT_EQ(chosenFolder.toStdString(), out);
  EXPECT_NE(status.indexOf("what counts, the timeout (10 s against " +
                           QString::number(kTimeoutSeconds) + " s)"),
            -1)
      << status.toStdString();
  EXPECT_LE(widest, 640);
}

}  // namespace
}  // namespace glitchmill::ui

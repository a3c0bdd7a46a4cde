#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "combos/combination_file.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"
#include "ui/combination_table_model.h"
#include "ui/narrowing_dialog.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kRows = 100;

// A source of zero bytes adopted in the window, 100 rows of which row i writes 55 at address
// 10·i, and the picky parser as the file to execute.
class NarrowingWindowTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    source = folder.File("song.bin");
    glitchmill::testing::WriteBytes(source, Bytes(2048, 0));
    boxes.fileAnswers << QString::fromStdString(source);
    QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    for (std::size_t row = 0; row < kRows; ++row)
      form->Combos->Append({0x00, 0x55, static_cast<std::uint32_t>(10 * row)});
    UseProgram(glitchmill::testing::programs::kPickyParser);
    form->CheckBox9->setChecked(true);
  }

  void UseProgram(const std::string& program) {
    Unit1().TestHostPath = program;
    form->Edit9->setText(QString::fromStdString(program));
  }

  void WhenDialogShows(std::function<void(NarrowingDialog&)> act) {
    WindowTest::WhenDialogShows(act);
  }

  static void Choose(NarrowingDialog& dialog, const char* name) {
    dialog.findChild<QRadioButton*>(name)->setChecked(true);
  }
  static void Start(NarrowingDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>("StartButton"), Qt::LeftButton);
  }

  QPoint RowCentre(UniformRowView* list, int row) {
    return list->visualRect(form->Combos->index(row, list->modelColumn())).center();
  }

  glitchmill::testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(NarrowingWindowTest, TheMenuSearchesTheSelectedRowsAndSelectsWhatMatters) {
  form->Edit11->setText(" any:70 crash");
  const std::vector<std::size_t> chosen{3, 7, 8};
  form->Combos->SelectOnly(chosen);
  // A right click on a selected row keeps the selection of several rows.
  UniformRowView* list = form->ListBox3;
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, RowCentre(list, 7));
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, RowCentre(list, 7));
  ASSERT_EQ(form->Combos->SelectedRows(), chosen);

  WhenMenuShows();
  WhenDialogShows([](NarrowingDialog& dialog) {
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("SelectedRowsChoice")->isChecked());
    EXPECT_EQ(dialog.findChild<QRadioButton*>("SelectedRowsChoice")->text(),
              "The selected rows (3)");
    dialog.findChild<QComboBox*>("OutcomeChoice")->setCurrentIndex(1);  // a crash
    Start(dialog);
  });
  QContextMenuEvent request(QContextMenuEvent::Mouse, RowCentre(list, 7),
                            list->viewport()->mapToGlobal(RowCentre(list, 7)));
  QApplication::sendEvent(list->viewport(), &request);

  EXPECT_EQ(offered, (QStringList{"Find the combinations that matter...", "", "Export Patch...",
                                  "Import Patch..."}));
  EXPECT_EQ(form->Combos->SelectedRows(), std::vector<std::size_t>{7});
  ASSERT_FALSE(boxes.shown.isEmpty());
  EXPECT_TRUE(QRegularExpression(R"(^info: 1 of 3 combinations matter \(\d+ test runs\)\.$)")
                  .match(boxes.shown.constLast())
                  .hasMatch())
      << boxes.shown.constLast().toStdString();
  // The target holds the source with the found row; the source is untouched.
  Bytes expected(2048, 0);
  expected[70] = 0x55;
  EXPECT_EQ(glitchmill::testing::ReadBytes(Unit1().Session.TargetPath), expected);
  EXPECT_EQ(glitchmill::testing::ReadBytes(source), Bytes(2048, 0));
}

TEST_F(NarrowingWindowTest, TheSummarySaysWhenGroupsHidRows) {
  // Rows 7 and 8 crash the parser alone, not together.
  form->Edit11->setText(" odd:70,80,500 crash");
  const std::vector<std::size_t> searched{3, 7, 8, 20, 50, 60};
  form->Combos->SelectOnly(searched);
  boxes.shown.clear();
  WhenDialogShows([](NarrowingDialog& dialog) {
    dialog.findChild<QComboBox*>("OutcomeChoice")->setCurrentIndex(1);  // a crash
    Choose(dialog, "SelectedRowsChoice");
    Choose(dialog, "EachRowChoice");
    Start(dialog);
  });
  form->FindCombinationsThatMatter();
  EXPECT_EQ(form->Combos->SelectedRows(), (std::vector<std::size_t>{7, 8, 50}));
  ASSERT_FALSE(boxes.shown.isEmpty());
  EXPECT_TRUE(boxes.shown.constLast().contains("\nThe test is not monotone: "))
      << boxes.shown.constLast().toStdString();
}

TEST_F(NarrowingWindowTest, TheUserJudgesEachRunOpenedWithShiftF10) {
  const std::string verdict = folder.File("verdict");
  form->Edit11->setText(QString::fromStdString(" any:70,500 verdict:" + verdict));
  // "Yes" whenever the program choked on the copy it was given: as a person would, the judge
  // waits until the program has shown what it does, however busy the machine.
  boxes.judge = [&] {
    const auto path = std::filesystem::u8path(verdict);
    if (!glitchmill::testing::WaitFor([&] { return std::filesystem::exists(path); })) {
      ADD_FAILURE() << "the test program never said what it did";
      return TrialOutcome::Answer::No;
    }
    const bool choked = glitchmill::testing::ReadText(verdict) == "choked";
    std::filesystem::remove(path);
    return choked ? TrialOutcome::Answer::Yes : TrialOutcome::Answer::No;
  };
  WhenMenuShows();
  WhenDialogShows([](NarrowingDialog& dialog) {
    dialog.findChild<QComboBox*>("OutcomeChoice")->setCurrentIndex(6);  // I will judge
    EXPECT_FALSE(dialog.findChild<QDoubleSpinBox*>("TimeoutField")->isEnabled());
    Choose(dialog, "AllRowsChoice");
    Choose(dialog, "EachRowChoice");
    Start(dialog);
  });
  form->ListBox2->setFocus();
  QTest::keyClick(form->ListBox2, Qt::Key_F10, Qt::ShiftModifier);

  EXPECT_EQ(offered, (QStringList{"Find the combinations that matter...", "", "Export Patch...",
                                  "Import Patch..."}));
  EXPECT_TRUE(boxes.shown.contains("judge: Does the file still do it?"));
  EXPECT_EQ(form->Combos->SelectedRows(), (std::vector<std::size_t>{7, 50}));
  EXPECT_TRUE(boxes.shown.constLast().startsWith("info: 2 of 100 combinations matter ("))
      << boxes.shown.constLast().toStdString();
}

TEST_F(NarrowingWindowTest, CancelAndClosingTheWindowEndTheSearchAndItsRuns) {
  glitchmill::testing::TemporaryFolder programs;
  const std::string parser =
      programs.File("picky-window" + std::string(glitchmill::testing::kExecutableSuffix));
  std::filesystem::copy_file(glitchmill::testing::programs::kPickyParser,
                             std::filesystem::u8path(parser));
  UseProgram(parser);
  form->Edit11->setText(" any:70 spawn-hang");
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "closing the window" : "Cancel");
    boxes.shown.clear();
    WhenDialogShows([&](NarrowingDialog& dialog) {
      dialog.findChild<QComboBox*>("OutcomeChoice")->setCurrentIndex(2);  // a hang
      dialog.findChild<QDoubleSpinBox*>("TimeoutField")->setValue(60);
      Start(dialog);
      QTimer::singleShot(300, [&] {
        if (closeWindow) {
          form->close();
        } else {
          QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        }
      });
    });
    form->FindCombinationsThatMatter();
    EXPECT_TRUE(glitchmill::testing::WaitFor([&] {
      return !glitchmill::testing::ProgramRunning(parser);
    })) << "a test run is still going";
    if (closeWindow) {
      EXPECT_FALSE(form->isVisible());
      EXPECT_TRUE(boxes.shown.isEmpty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1);
      EXPECT_TRUE(boxes.shown.constFirst().startsWith("info: 100 of 100 combinations matter ("));
      EXPECT_TRUE(boxes.shown.constFirst().contains("not final"));
    }
  }
  EXPECT_EQ(glitchmill::testing::ReadBytes(source), Bytes(2048, 0));
}

TEST_F(NarrowingWindowTest, WhatExecuteStartedOutlivesASearch) {
  // A search ends whatever its test programs leave behind; what "Execute" started is the
  // user's and stays.
  glitchmill::testing::TemporaryFolder programs;
  const std::string executed =
      programs.File("picky-executed" + std::string(glitchmill::testing::kExecutableSuffix));
  std::filesystem::copy_file(glitchmill::testing::programs::kPickyParser,
                             std::filesystem::u8path(executed));
  UseProgram(executed);
  form->Edit11->setText(" always hang");
  QTest::mouseClick(form->findChild<QPushButton*>("Button11"), Qt::LeftButton);
  ASSERT_TRUE(
      glitchmill::testing::WaitFor([&] { return glitchmill::testing::ProgramRunning(executed); }));

  UseProgram(glitchmill::testing::programs::kPickyParser);
  form->Edit11->setText(" any:70 crash");
  boxes.shown.clear();
  WhenDialogShows([](NarrowingDialog& dialog) {
    dialog.findChild<QComboBox*>("OutcomeChoice")->setCurrentIndex(1);  // a crash
    Start(dialog);
  });
  form->FindCombinationsThatMatter();
  ASSERT_FALSE(boxes.shown.isEmpty());
  EXPECT_TRUE(boxes.shown.constLast().startsWith("info: 1 of 100 combinations matter ("))
      << boxes.shown.constLast().toStdString();
  EXPECT_TRUE(glitchmill::testing::ProgramRunning(executed));
  glitchmill::testing::EndRunningCopies(executed);
}

TEST_F(NarrowingWindowTest, SaysWhatIsMissingBeforeAnyDialog) {
  boxes.shown.clear();
  form->Combos->Clear();
  form->FindCombinationsThatMatter();
  UseProgram(folder.File("no-such-program"));
  form->FindCombinationsThatMatter();
  Unit1().Session.SourcePath.clear();
  form->FindCombinationsThatMatter();
  EXPECT_EQ(boxes.shown,
            (QStringList{"info: The combo list is empty.",
                         "info: Select the file to execute first: the test runs start it on "
                         "each damaged copy.",
                         "info: Select a file to corrupt first: the test runs damage copies of "
                         "it."}));
}

}  // namespace
}  // namespace glitchmill::ui

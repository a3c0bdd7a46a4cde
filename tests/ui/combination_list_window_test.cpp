#include <QAccessible>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>

#include "platform/writing_lock.h"
#include "platform/writing_lock_native.h"
#include "support/temporary_folder.h"
#include "ui/combination_table_model.h"
#include "ui/hex_field.h"
#include "ui/numeric_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using glitchmill::testing::CountingBytes;

class CombinationListWindowTest : public testing::WindowTest {
 protected:
  QPushButton* Button(const char* name) const { return form->findChild<QPushButton*>(name); }

  // Each row as the three controls show it, selected rows marked with "*" when every control
  // shows them selected.
  QStringList Shown() const {
    QStringList rows;
    const QAbstractItemModel* model = form->ListBox1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      QString text;
      bool selectedEverywhere = true;
      for (UniformRowView* list : {form->ListBox1, form->ListBox2, form->ListBox3}) {
        const QModelIndex cell = model->index(row, list->modelColumn());
        text += (text.isEmpty() ? "" : " ") + cell.data().toString();
        selectedEverywhere &= list->selectionModel()->isSelected(cell);
      }
      rows << text + (selectedEverywhere ? "*" : "");
    }
    return rows;
  }

  void ClickRow(UniformRowView* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cell = list->visualRect(list->model()->index(row, list->modelColumn()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  void AddTyped(const char* old, const char* value, const char* address) {
    form->Edit6->setText(old);
    form->Edit7->setText(value);
    form->Edit8->setText(address);
    QTest::mouseClick(Button("Button5"), Qt::LeftButton);
  }
};

TEST_F(CombinationListWindowTest, ARunShowsEveryWrittenByteAsARow) {
  glitchmill::testing::TemporaryFolder folder;
  const std::string source = folder.File("song.mp3");
  glitchmill::testing::WriteBytes(source, CountingBytes(256));
  Unit1().Session.SourcePath = source;
  Unit1().Session.TargetPath = folder.File("target.mp3");
  QTest::mouseClick(form->RadioButton4, Qt::LeftButton);
  form->Edit2->setText("00000010");
  QTest::mouseClick(form->RadioButton10, Qt::LeftButton);
  form->SpinEdit1->setValue(3);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(Shown(), (QStringList{"10 11 00000010", "11 12 00000010", "12 13 00000010"}));

  // Without clearing, a second run appends below and the selection stays.
  ClickRow(form->ListBox1, 0);
  QTest::mouseClick(form->findChild<QCheckBox*>("CheckBox3"), Qt::LeftButton);
  form->SpinEdit1->setValue(1);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(Shown(),
            (QStringList{"10 11 00000010*", "11 12 00000010", "12 13 00000010", "10 11 00000010"}));
}

TEST_F(CombinationListWindowTest, AddingPadsTheFieldsAndKeepsTheirCase) {
  AddTyped("A", "f", "1FF");
  EXPECT_EQ(Shown(), QStringList{"0A 0f 000001FF"});
  EXPECT_EQ(form->Edit6->text(), "0A");
  EXPECT_EQ(form->Edit7->text(), "0f");
  EXPECT_EQ(form->Edit8->text(), "000001FF");
  AddTyped("", "ff", "00000001");
  EXPECT_EQ(boxes.shown, QStringList{"info: Incorrect hex expression?"});
  EXPECT_EQ(Shown().size(), 1);
  EXPECT_EQ(form->Edit6->text(), "");
}

TEST_F(CombinationListWindowTest, RowsAre13PixelsApartInEveryColumn) {
  AddTyped("01", "02", "00000003");
  AddTyped("04", "05", "00000006");
  for (UniformRowView* list : {form->ListBox1, form->ListBox2, form->ListBox3}) {
    const QAbstractItemModel* model = list->model();
    const QRect first = list->visualRect(model->index(0, list->modelColumn()));
    const QRect second = list->visualRect(model->index(1, list->modelColumn()));
    EXPECT_EQ(second.top() - first.top(), 13) << list->objectName().toStdString();
  }
}

TEST_F(CombinationListWindowTest, ClicksSelectTheSameRowsInAllThreeColumns) {
  for (const char* value : {"00", "01", "02", "03", "04"}) AddTyped(value, value, "00000000");
  ClickRow(form->ListBox3, 2);
  ClickRow(form->ListBox2, 4, Qt::ControlModifier);
  const QStringList shown = Shown();
  EXPECT_EQ(shown.filter("*"), (QStringList{"02 02 00000000*", "04 04 00000000*"}));
  EXPECT_EQ(form->Combos->SelectedRows(), (std::vector<std::size_t>{2, 4}));
}

TEST_F(CombinationListWindowTest, DeletingRemovesExactlyTheSelectedRows) {
  for (const char* value : {"00", "01", "02", "03", "04"}) AddTyped(value, value, "00000000");
  ClickRow(form->ListBox1, 1);
  ClickRow(form->ListBox1, 3, Qt::ControlModifier);
  QTest::mouseClick(Button("Button6"), Qt::LeftButton);
  EXPECT_EQ(Shown(), (QStringList{"00 00 00000000", "02 02 00000000", "04 04 00000000"}));
  QTest::mouseClick(Button("Button6"), Qt::LeftButton);  // nothing selected: nothing changes
  EXPECT_EQ(Shown().size(), 3);
}

TEST_F(CombinationListWindowTest, SelectAllDeselectAllAndClear) {
  for (auto* name : {"Button14", "Button15", "Button6", "Button7"}) {
    QTest::mouseClick(Button(name), Qt::LeftButton);  // an empty list: nothing happens
  }
  EXPECT_TRUE(Shown().isEmpty());
  for (const char* value : {"00", "01", "02"}) AddTyped(value, value, "00000000");
  QTest::mouseClick(Button("Button14"), Qt::LeftButton);
  EXPECT_EQ(Shown().filter("*").size(), 3);
  EXPECT_EQ(form->Combos->SelectedRows().size(), 3u);
  QTest::mouseClick(Button("Button15"), Qt::LeftButton);
  EXPECT_TRUE(Shown().filter("*").isEmpty());
  EXPECT_EQ(form->Combos->SelectedRows().size(), 0u);
  QTest::mouseClick(Button("Button7"), Qt::LeftButton);
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(CombinationListWindowTest, ScreenReadersSeeEachColumnAsAListOfItsRowsAndSelectThem) {
  for (const char* value : {"00", "01", "02"}) AddTyped(value, value, "0000000A");

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListBox2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(list->childCount(), 3);
  QAccessibleInterface* row = list->child(1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->role(), QAccessible::ListItem);
  EXPECT_EQ(row->text(QAccessible::Name),
            form->ListBox2->model()->index(1, form->ListBox2->modelColumn()).data().toString());
  EXPECT_EQ(list->indexOfChild(row), 1);

  // Selected through the interface, the row is selected in all three lists.
  EXPECT_TRUE(table->selectRow(2));
  EXPECT_EQ(Shown().filter("*"), QStringList{"02 02 0000000A*"});
  EXPECT_TRUE(list->child(2)->state().selected);
  EXPECT_EQ(table->selectedRowCount(), 1);
  EXPECT_EQ(table->selectedRows(), QList<int>{2});
  EXPECT_TRUE(table->unselectRow(2));
  EXPECT_TRUE(Shown().filter("*").isEmpty());

  // The current row of the list that has the focus is its focused child.
  Focus(form->ListBox1);
  form->ListBox1->setCurrentIndex(form->ListBox1->model()->index(1, form->ListBox1->modelColumn()));
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(form->ListBox1);
  ASSERT_NE(first->focusChild(), nullptr);
  EXPECT_EQ(first->focusChild()->tableCellInterface()->rowIndex(), 1);
  EXPECT_TRUE(first->focusChild()->state().focused);

  // New rows: the rows asked for before are forgotten, and the list reads the new ones.
  QTest::mouseClick(Button("Button7"), Qt::LeftButton);
  AddTyped("7F", "80", "00000001");
  EXPECT_EQ(list->childCount(), 1);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name),
            form->ListBox2->model()->index(0, form->ListBox2->modelColumn()).data().toString());

  // Select All of many rows: counted from the selection's ranges, listed up to a bound.
  form->Combos->BeginUpdate();
  for (int each = 0; each < 200000; ++each) form->Combos->Append({0x01, 0x02, 0x30});
  form->Combos->EndUpdate();
  QTest::mouseClick(Button("Button14"), Qt::LeftButton);
  EXPECT_EQ(table->selectedRowCount(), 200001);
  EXPECT_EQ(table->selectedRows().size(), 65536);
  EXPECT_TRUE(table->isRowSelected(199999));
}

}  // namespace
}  // namespace glitchmill::ui

namespace glitchmill::ui {
namespace {

// Runs a real event loop for a moment, so that the idle notification fires.
void RunEventLoopFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST_F(CombinationListWindowTest, DoubleClickingAColumnEditsTheOneSelectedCell) {
  AddTyped("01", "02", "00000003");
  AddTyped("04", "05", "00000006");
  struct Case {
    UniformRowView* list;
    const char* answer;
    const char* row;  // row 1 afterwards
  };
  const Case cases[] = {
      {form->ListBox3, "1", "04 05 00000001"},  {form->ListBox3, "123456789", "04 05 00000001"},
      {form->ListBox3, " 1", "04 05 00000001"}, {form->ListBox3, "", "04 05 00000000"},
      {form->ListBox1, "ab", "ab 05 00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    boxes.promptAnswers = {QString(c.answer)};
    const QRect cell = c.list->visualRect(c.list->model()->index(1, c.list->modelColumn()));
    DoubleClick(c.list->viewport(), cell.center());
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(Shown().at(1), QString(c.row) + "*");
  }
  EXPECT_TRUE(
      boxes.shown.at(0).startsWith("prompt: Modify Old Value... | Change \"Old\" Value To: | "));

  // Two rows selected: no prompt.
  ClickRow(form->ListBox1, 0, Qt::ControlModifier);
  boxes.shown.clear();
  QTest::mouseDClick(form->ListBox2->viewport(), Qt::LeftButton, Qt::ControlModifier,
                     form->ListBox2->visualRect(form->ListBox2->model()->index(0, 1)).center());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(CombinationListWindowTest, AutoSwitchWalksTheFocusThroughAFullCombination) {
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Unit1().InputAutoSwitch);
  Focus(form->Edit6);
  QTest::keyClicks(form->Edit6, "12");
  EXPECT_TRUE(form->Edit7->hasFocus());
  EXPECT_EQ(form->Edit7->selectedText(), "FF");
  QTest::keyClicks(form->Edit7, "34");
  EXPECT_TRUE(form->Edit8->hasFocus());
  QTest::keyClicks(form->Edit8, "00000abc");
  EXPECT_TRUE(Button("Button5")->hasFocus());
  QTest::keyClick(Button("Button5"), Qt::Key_Return);
  EXPECT_EQ(Shown(), QStringList{"12 34 00000abc"});
  EXPECT_TRUE(form->Edit6->hasFocus());
  EXPECT_EQ(form->Edit6->selectedText(), "12");
}

TEST_F(CombinationListWindowTest, TheColumnsLineUpWhenTheProgramIsIdleAndTheWindowComesBack) {
  for (int i = 0; i < 60; ++i) Unit1().Combos.Append({0, 0, static_cast<std::uint32_t>(i)});
  form->Combos->BeginUpdate();
  form->Combos->EndUpdate();
  QApplication::processEvents();  // lays the columns out for their new rows
  form->ListBox2->verticalScrollBar()->setValue(3);
  ASSERT_EQ(form->ListBox2->verticalScrollBar()->value(), 3);
  RunEventLoopFor(50);
  EXPECT_EQ(form->ListBox1->verticalScrollBar()->value(), 3);
  EXPECT_EQ(form->ListBox3->verticalScrollBar()->value(), 3);
  EXPECT_EQ(form->ListBox1->indexAt(QPoint(0, 0)).row(), 3);

  form->hide();
  RunEventLoopFor(50);
  EXPECT_FALSE(form->isHidden());

  form->close();
  RunEventLoopFor(50);
  EXPECT_TRUE(form->isHidden());
}

}  // namespace
}  // namespace glitchmill::ui

namespace glitchmill::ui {
namespace {

TEST_F(CombinationListWindowTest, ApplyAllReproducesARecordedRunAndLeavesTheSettingsAsTheyWere) {
  glitchmill::testing::TemporaryFolder folder;
  const std::string source = folder.File("song.mp3");
  glitchmill::testing::WriteBytes(source, CountingBytes(4096));
  Unit1().Session.SourcePath = source;
  Unit1().Session.TargetPath = folder.File("target.mp3");
  form->SpinEdit1->setValue(300);
  QTest::mouseClick(form->Button2, Qt::LeftButton);  // random bytes at random addresses
  const auto corrupted = glitchmill::testing::ReadBytes(Unit1().Session.TargetPath);
  ASSERT_GT(Unit1().Combos.RowCount(), 0u);

  glitchmill::testing::WriteBytes(Unit1().Session.TargetPath, {1, 2, 3});
  form->Edit2->setText("0000ABCD");
  QTest::mouseClick(form->findChild<QCheckBox*>("CheckBox5"), Qt::LeftButton);
  QTest::mouseClick(Button("Button16"), Qt::LeftButton);
  EXPECT_EQ(glitchmill::testing::ReadBytes(Unit1().Session.TargetPath), corrupted);
  EXPECT_EQ(form->Combos->SelectedRows().size(), Unit1().Combos.RowCount());
  // Replayed in order from a fresh copy, every row finds the byte its run found.
  EXPECT_TRUE(boxes.shown.filter("info:").isEmpty());

  EXPECT_TRUE(form->RadioButton1->isChecked());
  EXPECT_TRUE(form->RadioButton6->isChecked());
  EXPECT_TRUE(form->RadioButton9->isChecked());
  EXPECT_EQ(form->SpinEdit1->value(), 300);
  EXPECT_EQ(form->Edit2->text(), "0000ABCD");
  EXPECT_EQ(form->Edit12->text(), "FF");
}

TEST_F(CombinationListWindowTest, ACancelledApplyAllSaysSoOnceWithHowFarItGot) {
  glitchmill::testing::TemporaryFolder folder;
  const std::string source = folder.File("song.mp3");
  glitchmill::testing::WriteBytes(source, CountingBytes(256));
  Unit1().Session.SourcePath = source;
  Unit1().Session.TargetPath = folder.File("target.mp3");
  // Far more rows than a second's work: one run each.
  form->Combos->BeginUpdate();
  for (std::uint32_t row = 0; row < 200000; ++row)
    form->Combos->Append({static_cast<std::uint8_t>(row), 0xEE, row % 256});
  form->Combos->EndUpdate();
  form->show();
  QTimer watch;
  int ticksShown = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = form->findChild<QProgressDialog*>("LongWorkProgress");
    if (dialog == nullptr || !dialog->isVisible() || ++ticksShown < 5) return;
    watch.stop();
    QTest::keyClick(dialog, Qt::Key_Escape);  // as its Cancel button does
  });
  watch.start(20);
  boxes.shown.clear();
  QTest::mouseClick(Button("Button16"), Qt::LeftButton);  // Apply All
  const QStringList shown = boxes.shown.filter("info:");
  ASSERT_EQ(shown.size(), 1) << boxes.shown.join(" / ").toStdString() << " selected "
                             << form->Combos->SelectedRows().size();
  EXPECT_TRUE(shown[0].startsWith("info: Applying cancelled after ")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].endsWith(" of 200,000 rows: the rows before stay written."))
      << shown[0].toStdString();
}

TEST_F(CombinationListWindowTest, ATargetAnotherRunIsWritingIsLeftAloneAndSaysWhy) {
  glitchmill::testing::TemporaryFolder folder;
  const std::string source = folder.File("song.mp3");
  glitchmill::testing::WriteBytes(source, CountingBytes(4096));
  Unit1().Session.SourcePath = source;
  const std::string target = folder.File("target.mp3");
  Unit1().Session.TargetPath = target;
  form->SpinEdit1->setValue(30);
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  ASSERT_GT(Unit1().Combos.RowCount(), 0u);
  const auto corrupted = glitchmill::testing::ReadBytes(target);

  // A command-line run holds the target, as the system sees it.
  const native::LockAttempt held = native::TakeLockFile(WritingLockPath(target));
  ASSERT_NE(held.Handle, native::kNoLock);
  boxes.shown.clear();
  QTest::mouseClick(Button("Button16"), Qt::LeftButton);  // Apply All
  QTest::mouseClick(Button("Button17"), Qt::LeftButton);  // Revert All
  QTest::mouseClick(form->Button2, Qt::LeftButton);       // Corrupt
  native::ReleaseLockFile(held.Handle, WritingLockPath(target));
  const QString refused = QString("info: Exception caught. \nEInOutError: Cannot write to file "
                                  "\"%1\". %2")
                              .arg(target.c_str(), kWrittenByAnotherRun);
  EXPECT_EQ(boxes.shown.filter("info:"), (QStringList{refused, refused, refused}));
  EXPECT_EQ(glitchmill::testing::ReadBytes(target), corrupted);
}

}  // namespace
}  // namespace glitchmill::ui

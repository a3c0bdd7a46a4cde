#include "support/temporary_folder.h"
#include "ui/combination_table_model.h"
#include "ui/hex_field.h"
#include "ui/numeric_field.h"
#include "ui/selection_list_view.h"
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
      for (SelectionListView* list : {form->ListBox1, form->ListBox2, form->ListBox3}) {
        const QModelIndex cell = model->index(row, list->modelColumn());
        text += (text.isEmpty() ? "" : " ") + cell.data().toString();
        selectedEverywhere &= list->selectionModel()->isSelected(cell);
      }
      rows << text + (selectedEverywhere ? "*" : "");
    }
    return rows;
  }

  void ClickRow(SelectionListView* list, int row, Qt::KeyboardModifiers modifiers = {}) {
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

TEST_F(CombinationListWindowTest, ClicksSelectTheSameRowsInAllThreeColumns) {
  for (const char* value : {"00", "01", "02", "03", "04"}) AddTyped(value, value, "00000000");
  ClickRow(form->ListBox3, 2);
  ClickRow(form->ListBox2, 4, Qt::ControlModifier);
  const QStringList shown = Shown();
  EXPECT_EQ(shown.filter("*"), (QStringList{"02 02 00000000*", "04 04 00000000*"}));
  EXPECT_TRUE(Unit1().Combos.IsSelected(2));
  EXPECT_TRUE(Unit1().Combos.IsSelected(4));
  EXPECT_EQ(Unit1().Combos.SelectedCount(), 2u);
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
  EXPECT_EQ(Unit1().Combos.SelectedCount(), 3u);
  QTest::mouseClick(Button("Button15"), Qt::LeftButton);
  EXPECT_TRUE(Shown().filter("*").isEmpty());
  EXPECT_EQ(Unit1().Combos.SelectedCount(), 0u);
  QTest::mouseClick(Button("Button7"), Qt::LeftButton);
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

}  // namespace
}  // namespace glitchmill::ui

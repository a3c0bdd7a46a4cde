#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStringListModel>
#include <QTest>

#include "ui/control_events.h"
#include "ui/selection_list_view.h"

namespace glitchmill::ui {
namespace {

TEST(ControlEventsTest, ACheckBoxReportsEveryChangeOfStateTheProgramsIncluded) {
  QCheckBox box("Box");
  box.show();
  int clicks = 0;
  OnCheckBoxClick(&box, [&] { ++clicks; });
  QTest::mouseClick(&box, Qt::LeftButton);
  box.setChecked(false);
  box.setChecked(false);  // no change, no click
  box.setChecked(true);
  EXPECT_EQ(clicks, 3);
}

TEST(ControlEventsTest, AListReportsOnlyTheUsersSelectionChanges) {
  QStringListModel rows(QStringList{"00", "01", "02", "03"});
  SelectionListView list;
  list.setModel(&rows);
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.resize(100, 100);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  int userChanges = 0;
  int nested = 0;
  QObject::connect(&list, &SelectionListView::userSelectionChanged, [&] {
    ++userChanges;
    // What the handler selects itself is the program's doing: no second report from inside.
    const int before = userChanges;
    list.selectionModel()->select(rows.index(3), QItemSelectionModel::Toggle);
    nested += userChanges - before;
  });

  list.selectionModel()->select(rows.index(0), QItemSelectionModel::Select);
  list.clearSelection();
  EXPECT_EQ(userChanges, 0);

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(rows.index(1)).center());
  EXPECT_GE(userChanges, 1);
  const int afterClick = userChanges;
  list.selectionModel()->select(rows.index(2), QItemSelectionModel::Select);
  EXPECT_EQ(userChanges, afterClick);
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_GT(userChanges, afterClick);
  EXPECT_EQ(nested, 0);
}

}  // namespace
}  // namespace glitchmill::ui

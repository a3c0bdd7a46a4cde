#include "combos/combination_list.h"

#include <gtest/gtest.h>

#include "common/failure.h"

namespace glitchmill {
namespace {

using Col = CombinationColumn;

// Each row as "old new address", selected rows marked with a "*".
std::vector<std::string> Rows(const CombinationList& list) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    rows.push_back(list.CellText(row, Col::Old) + " " + list.CellText(row, Col::New) + " " +
                   list.CellText(row, Col::Address) + (list.IsSelected(row) ? "*" : ""));
  }
  return rows;
}

TEST(CombinationListTest, RowsOfTheProgramReadAsUpperCaseAndTypedRowsAsTyped) {
  CombinationList list;
  list.Append({0x0A, 0xFF, 0x100F});
  list.AppendTyped("0a", "0f", "000001fF");
  list.Append({0, 1, 0x7FFFFFFF});
  EXPECT_EQ(Rows(list),
            (std::vector<std::string>{"0A FF 0000100F", "0a 0f 000001fF", "00 01 7FFFFFFF"}));
  const CombinationValues typed = list.Values(1);
  EXPECT_EQ(typed.Old, 0x0A);
  EXPECT_EQ(typed.New, 0x0F);
  EXPECT_EQ(typed.Address, 0x1FF);
  list.AppendTyped("00", "00", "FFFFFFFF");
  EXPECT_EQ(list.Values(3).Address, -1);
}

TEST(CombinationListTest, EditingACellKeepsTheRestOfTheRowAndItsSelection) {
  CombinationList list;
  list.Append({0x10, 0x20, 0x30});
  list.SetSelected(0, true);
  list.SetCellText(0, Col::Old, "ab");
  list.SetCellText(0, Col::Address, "00000001");
  EXPECT_EQ(Rows(list), std::vector<std::string>{"ab 20 00000001*"});
  EXPECT_EQ(list.Values(0).Old, 0xAB);
}

TEST(CombinationListTest, RemovingSelectedRowsKeepsTheOthersInOrderUnselected) {
  CombinationList list;
  for (std::uint8_t i = 0; i < 5; ++i) list.Append({i, i, i});
  list.SetCellText(4, Col::New, "ee");
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(list.SelectedCount(), 2u);
  list.RemoveSelected();
  EXPECT_EQ(Rows(list),
            (std::vector<std::string>{"00 00 00000000", "02 02 00000002", "04 ee 00000004"}));
  list.RemoveSelected();
  EXPECT_EQ(list.RowCount(), 3u);
}

TEST(CombinationListTest, SelectingAllAndClearing) {
  CombinationList list;
  list.SetAllSelected(true);  // empty: nothing happens
  EXPECT_EQ(list.SelectedCount(), 0u);
  for (std::uint8_t i = 0; i < 3; ++i) list.Append({i, i, i});
  list.SetAllSelected(true);
  EXPECT_EQ(list.SelectedCount(), 3u);
  list.SetAllSelected(false);
  EXPECT_EQ(list.SelectedCount(), 0u);
  list.AppendTyped("01", "02", "00000003");
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0u);
  list.Append({1, 2, 3});
  EXPECT_EQ(Rows(list), std::vector<std::string>{"01 02 00000003"});
}

}  // namespace
}  // namespace glitchmill

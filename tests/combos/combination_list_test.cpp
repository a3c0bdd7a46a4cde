#include "combos/combination_list.h"

#include <gtest/gtest.h>

#include "common/failure.h"

namespace glitchmill {
namespace {

using Col = CombinationColumn;

// Each row as "old new address".
std::vector<std::string> Rows(const CombinationList& list) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    rows.push_back(list.CellText(row, Col::Old) + " " + list.CellText(row, Col::New) + " " +
                   list.CellText(row, Col::Address));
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

TEST(CombinationListTest, EditingACellKeepsTheRestOfTheRow) {
  CombinationList list;
  list.Append({0x10, 0x20, 0x30});
  list.SetCellText(0, Col::Old, "ab");
  list.SetCellText(0, Col::Address, "00000001");
  EXPECT_EQ(Rows(list), std::vector<std::string>{"ab 20 00000001"});
  EXPECT_EQ(list.Values(0).Old, 0xAB);
}

TEST(CombinationListTest, RemovingRowsKeepsTheOthersInOrder) {
  CombinationList list;
  for (std::uint8_t i = 0; i < 6; ++i) list.Append({i, i, i});
  list.SetCellText(4, Col::New, "ee");
  const std::size_t middle[] = {1, 3};
  list.RemoveRows(middle);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"00 00 00000000", "02 02 00000002",
                                                  "04 ee 00000004", "05 05 00000005"}));
  list.RemoveRows({});
  EXPECT_EQ(list.RowCount(), 4u);
  const std::size_t ends[] = {0, 3};
  list.RemoveRows(ends);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"02 02 00000002", "04 ee 00000004"}));
}

TEST(CombinationListTest, Clearing) {
  CombinationList list;
  for (std::uint8_t i = 0; i < 3; ++i) list.Append({i, i, i});
  list.AppendTyped("01", "02", "00000003");
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0u);
  list.Append({1, 2, 3});
  EXPECT_EQ(Rows(list), std::vector<std::string>{"01 02 00000003"});
}

}  // namespace
}  // namespace glitchmill

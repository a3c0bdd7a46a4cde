#include <filesystem>

#include "support/full_disk.h"
#include "support/temporary_folder.h"
#include "ui/hex_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

class CombinationFileWindowTest : public testing::WindowTest {
 protected:
  void Click(const char* button) {
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
  }

  void AddTyped(const char* old, const char* value, const char* address) {
    form->Edit6->setText(old);
    form->Edit7->setText(value);
    form->Edit8->setText(address);
    Click("Button5");
  }

  void Save(const std::string& name, int filter, bool clearAfterwards = false) {
    boxes.saveAnswers.push_back({QString::fromStdString(name), filter});
    boxes.confirmations.push_back(clearAfterwards);
    Click("Button18");
  }

  void Load(const std::string& path, bool clearFirst) {
    boxes.fileAnswers << QString::fromStdString(path);
    boxes.confirmations.push_back(clearFirst);
    Click("Button19");
  }

  QStringList Rows() const {
    QStringList rows;
    const CombinationList& list = Unit1().Combos;
    for (std::size_t row = 0; row < list.RowCount(); ++row) {
      rows << QString::fromStdString(list.CellText(row, CombinationColumn::Old) + " " +
                                     list.CellText(row, CombinationColumn::New) + " " +
                                     list.CellText(row, CombinationColumn::Address));
    }
    return rows;
  }

  glitchmill::testing::TemporaryFolder folder;
};

TEST_F(CombinationFileWindowTest, SavedRowsLoadBackByteForByteInUpperCase) {
  AddTyped("0a", "ff", "0000abcd");
  AddTyped("01", "02", "FFFFFFFF");
  AddTyped("10", "20", "00000030");
  Save(folder.File("run1"), 0);
  EXPECT_TRUE(boxes.shown.contains("save: Select file to save combos in... | .cmb"));
  EXPECT_TRUE(boxes.shown.contains("confirm: Combos saved. Clear combo list now?"));
  const std::string saved = folder.File("run1.cmb");
  EXPECT_EQ(glitchmill::testing::ReadBytes(saved),
            (Bytes{0x0A, 0xFF, 0,    0,    0xCD, 0xAB, 0, 0, 1,    2, 0, 0,
                   0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0, 0, 0x30, 0, 0, 0}));
  EXPECT_EQ(Rows().size(), 3);  // No: the list stays

  Load(saved, true);
  EXPECT_TRUE(boxes.shown.contains("confirm: Clear combo list before loading?"));
  EXPECT_EQ(Rows(), (QStringList{"0A FF 0000ABCD", "01 02 FFFFFFFF", "10 20 00000030"}));
  Load(saved, false);
  EXPECT_EQ(Rows().size(), 6);
}

TEST_F(CombinationFileWindowTest, TheComboFilterAddsItsExtensionAndAsksBeforeReplacingAFile) {
  AddTyped("01", "02", "00000003");
  Save(folder.File("run1.CMB"), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.File("run1.CMB.cmb")));
  Save(folder.File("plain"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("plain")));

  const std::string existing = folder.File("kept.cmb");
  glitchmill::testing::WriteBytes(existing, {9});
  boxes.shown.clear();
  boxes.saveAnswers.push_back({QString::fromStdString(folder.File("kept")), 0});
  boxes.confirmations = {false};
  Click("Button18");
  EXPECT_TRUE(boxes.shown.contains(
      QString("confirm: Replace existing file \"%1\"?").arg(existing.c_str())));
  EXPECT_EQ(glitchmill::testing::ReadBytes(existing), Bytes{9});
  EXPECT_EQ(Rows().size(), 1);
}

TEST_F(CombinationFileWindowTest, FilesThatYieldNoRecordKeepTheListAndSayWhy) {
  AddTyped("01", "02", "00000003");
  const std::string empty = folder.File("empty.cmb");
  glitchmill::testing::WriteBytes(empty, {});
  const std::string five = folder.File("five.cmb");
  glitchmill::testing::WriteBytes(five, Bytes(5, 1));
  for (const std::string& path : {empty, five}) {
    boxes.shown.clear();
    Load(path, true);
    EXPECT_EQ(boxes.shown.last(),
              QString("info: Exception caught. \nEInOutError: Read beyond end of file \"%1\"")
                  .arg(path.c_str()));
    EXPECT_EQ(Rows(), QStringList{"01 02 00000003"});
  }
  const std::string twenty = folder.File("twenty.cmb");
  glitchmill::testing::WriteBytes(twenty, Bytes(20, 2));
  Load(twenty, true);
  EXPECT_EQ(Rows(), (QStringList{"02 02 02020202", "02 02 02020202"}));
}

TEST_F(CombinationFileWindowTest, FilesThatCannotBeOpenedOrCreatedGiveBothMessages) {
  for (const std::string& path : {folder.File("missing.cmb"), folder.Path().string()}) {
    boxes.shown.clear();
    boxes.fileAnswers << QString::fromStdString(path);
    Click("Button19");
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_TRUE(
        boxes.shown[1].startsWith("info: Exception caught. \nEInOutError: Cannot open file"));
    EXPECT_EQ(boxes.shown[2], "info: Error when closing files. Please restart application.");
  }
  boxes.shown.clear();
  boxes.saveAnswers.push_back({QString::fromStdString(folder.File("no/such/run.cmb")), 0});
  Click("Button18");
  ASSERT_EQ(boxes.shown.size(), 3);
  EXPECT_TRUE(
      boxes.shown[1].startsWith("info: Exception caught. \nEInOutError: Cannot create file"));
  EXPECT_EQ(boxes.shown[2], "info: Error when closing files. Please restart application.");
}

TEST_F(CombinationFileWindowTest, ASaveThatFailsPartWayLeavesTheOldFileAsItWas) {
  AddTyped("01", "02", "00000003");
  AddTyped("04", "05", "00000006");
  // A cell edited into text that does not convert: the second row fails after the first was
  // written.
  Unit1().Combos.SetCellText(1, CombinationColumn::Address, "0000XYZ1");
  const std::string path = folder.File("run1.cmb");
  glitchmill::testing::WriteBytes(path, Bytes(8, 7));  // an older save, replaced on purpose
  boxes.shown.clear();
  Save(path, 0);
  EXPECT_EQ(boxes.shown.size(), 2);
  EXPECT_EQ(boxes.shown.back(),
            "info: Exception caught. \nEConvertError: ''$0000XYZ1'' is not a valid integer value");
  EXPECT_EQ(glitchmill::testing::ReadBytes(path), Bytes(8, 7));
  EXPECT_EQ(glitchmill::testing::NamesIn(folder.Path()).size(), 1u) << "no temporary file left";
}

TEST_F(CombinationFileWindowTest, ASaveWhoseLastWriteFailsIsReportedOnce) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  // 8,000 bytes, written out as the file is closed, where the disk has room for 4,096.
  for (std::uint32_t row = 0; row < 1000; ++row) Unit1().Combos.Append({1, 2, row});
  const std::string path = folder.File("run1.cmb");
  const std::string problem = glitchmill::testing::RunWithFullDiskAt(4096, [&]() -> std::string {
    boxes.shown.clear();
    Save(path, 0);
    const std::string shown = boxes.shown.join(" / ").toStdString();
    if (boxes.shown.size() != 2 ||
        !boxes.shown[1].startsWith("info: Exception caught. \nEInOutError: Cannot write"))
      return "boxes: " + shown;
    if (std::filesystem::exists(path)) return "a partial file was left";
    return "";
  });
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace glitchmill::ui

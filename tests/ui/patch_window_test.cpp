#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <filesystem>

#include "support/temporary_folder.h"
#include "ui/combination_table_model.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using glitchmill::testing::CountingBytes;
using glitchmill::testing::TemporaryFolder;
using testing::WindowTest;

class PatchWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    source = folder.File("game.rom");
    glitchmill::testing::WriteBytes(source, CountingBytes(256));
    Unit1().Session.SourcePath = source;
  }

  // Chooses `entry` in the list's context menu.
  void Choose(const QString& entry) {
    QTimer::singleShot(0, [entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->text() == entry) chosen = action;
      }
      menu->close();
      ASSERT_NE(chosen, nullptr) << entry.toStdString();
      chosen->trigger();
    });
    form->ShowCombinationMenu(form->ListBox1, QPoint(5, 5));
  }

  std::vector<Combination> Rows() const {
    std::vector<Combination> rows;
    for (std::size_t row = 0; row < Unit1().Combos.RowCount(); ++row) {
      const CombinationValues values = Unit1().Combos.Values(row);
      rows.push_back({values.Old, values.New, static_cast<std::uint32_t>(values.Address)});
    }
    return rows;
  }

  TemporaryFolder folder;
  std::string source;
};

TEST_F(PatchWindowTest, TheListsMenuExportsPatchesThatImportBackAsTheSameRows) {
  const std::vector<Combination> rows = {
      {0x10, 0xAA, 0x10}, {0x11, 0xBB, 0x11}, {0x40, 0xCC, 0x40}};
  for (const Combination& row : rows) form->Combos->Append(row);
  for (const int filter : {0, 1}) {
    SCOPED_TRACE(filter);
    const QString patch = QString::fromStdString(folder.File(filter == 0 ? "run.bps" : "run.ips"));
    boxes.shown.clear();
    boxes.saveAnswers.push_back({patch, filter});
    Choose("Export Patch...");
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.shown.join(" / ").toStdString();
    EXPECT_TRUE(std::filesystem::exists(patch.toStdString()));

    boxes.fileAnswers << patch;
    boxes.confirmations.push_back(true);  // clear the list first
    Choose("Import Patch...");
    EXPECT_EQ(boxes.shown.last(), "confirm: Clear combo list before loading?");
    EXPECT_EQ(Rows(), rows);
  }
}

TEST_F(PatchWindowTest, ATypedExtensionDecidesTheFormatAndAnyOtherNameGetsTheFilters) {
  form->Combos->Append({0x10, 0xAA, 0x10});
  struct Case {
    const char* typed;
    int filter;  // 0: BPS, 1: IPS
    const char* written;
    const char* starts;
  };
  const Case cases[] = {{"broken.ips", 0, "broken.ips", "PATCH"},
                        {"broken.BPS", 1, "broken.BPS", "BPS1"},
                        {"plain", 0, "plain.bps", "BPS1"},
                        {"plain.txt", 1, "plain.txt.ips", "PATCH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.saveAnswers.push_back({QString::fromStdString(folder.File(c.typed)), c.filter});
    Choose("Export Patch...");
    const auto patch = glitchmill::testing::ReadBytes(folder.File(c.written));
    ASSERT_GE(patch.size(), 4u);
    EXPECT_EQ(std::string(patch.begin(), patch.begin() + std::string(c.starts).size()), c.starts);
  }
  EXPECT_EQ(glitchmill::testing::NamesIn(folder.Path()).size(), 5u) << "the source and 4 patches";
}

TEST_F(PatchWindowTest, WithSomeRowsSelectedItAsksWhetherToExportOnlyThose) {
  const std::vector<Combination> rows = {
      {0x10, 0xAA, 0x10}, {0x11, 0xBB, 0x11}, {0x40, 0xCC, 0x40}};
  for (const Combination& row : rows) form->Combos->Append(row);
  const std::size_t second[] = {1};
  form->Combos->SelectOnly(second);
  for (const bool onlySelected : {true, false}) {
    SCOPED_TRACE(onlySelected);
    const QString patch = QString::fromStdString(folder.File("part.ips"));
    boxes.confirmations.push_back(onlySelected);
    boxes.saveAnswers.push_back({patch, 1});
    Choose("Export Patch...");
    EXPECT_EQ(boxes.shown.first(), "confirm: Export only the selected row? (No: all 3 rows)");
    boxes.shown.clear();
    boxes.fileAnswers << patch;
    boxes.confirmations.push_back(true);
    Choose("Import Patch...");
    EXPECT_EQ(Rows(), onlySelected ? std::vector<Combination>{rows[1]} : rows);
    form->Combos->Clear();
    for (const Combination& row : rows) form->Combos->Append(row);
    form->Combos->SelectOnly(second);
    boxes.shown.clear();
  }
}

TEST_F(PatchWindowTest, ABadPatchOrAMissingSourceChangesNothing) {
  form->Combos->Append({0x10, 0xAA, 0x10});
  glitchmill::testing::WriteBytes(folder.File("bad.ips"), {'P', 'A', 'T', 'C', 'H', 0, 0});
  boxes.fileAnswers << QString::fromStdString(folder.File("bad.ips"));
  Choose("Import Patch...");
  EXPECT_EQ(boxes.shown.last(),
            "info: Exception caught. \nEPatchError: This is not a whole IPS patch: it ends inside "
            "a record's offset.");
  EXPECT_EQ(Rows().size(), 1u);

  Unit1().Session.SourcePath.clear();
  Choose("Export Patch...");
  EXPECT_EQ(boxes.shown.last(),
            "info: Select a file to corrupt first: a patch is made against it.");
}

}  // namespace
}  // namespace glitchmill::ui

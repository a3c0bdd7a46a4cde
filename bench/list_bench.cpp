// Times the combination list at a million rows, in the window (offscreen) and in the core:
// a run that records 1,000,000 rows against the same run recording none, Select All, a click,
// scrolling, saving and loading 1,000,000 rows, the window's Apply All of all of them, and Apply
// All of 100,000 combinations in the core against applying them one by one. The window's Apply
// All is repeated ROUNDS times (default 5), Select All and the click 20 times as many (they take
// milliseconds), and their medians shown.
//
// With ROWS (default 1,000,000), the run records that many rows and every list step is timed
// at that size; the window's Apply All of every row (a run per row) is left out past a million.
//
//   QT_QPA_PLATFORM=offscreen glitchmill-list-bench FOLDER [ROUNDS] [ROWS]

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <vector>

#include "combos/combination_batch.h"
#include "combos/combination_file.h"
#include "engine/silent_outward_operations.h"
#include "ui/combination_table_model.h"
#include "ui/modal_boxes.h"
#include "ui/numeric_field.h"
#include "ui/unit1.h"

using namespace glitchmill;
using namespace glitchmill::ui;

namespace {

template <typename Action>
double Seconds(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// Answers every box at once: No to questions, the queued file names to file dialogs.
struct SilentBoxes : ModalBoxes {
  void ShowInformation(const QString&) override {}
  bool Confirm(const QString&) override { return false; }
  std::optional<bool> Ask(const QString&) override { return false; }
  std::optional<QString> PromptText(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  void ShowFailureReport(const QString&) override {}
  TrialOutcome::Answer JudgeRun(const QString&) override {
    return TrialOutcome::Answer::CannotTell;
  }
  std::optional<bool> KeepOrDiscard(const QString&) override { return false; }
  void ShowFolder(const QString&) override {}
  bool ChooseFileToOpen(FileDialog& dialog) override {
    dialog.FileName = name;
    return true;
  }
  std::optional<QString> ChooseFolder(const QString&, const QString&) override {
    return std::nullopt;
  }
  bool ChooseFileToSave(FileDialog& dialog,
                        const std::function<QString(const QString&, int)>&) override {
    dialog.FileName = name;
    dialog.FilterIndex = 1;
    return true;
  }
  QString name;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication application(argc, argv);
  const std::string folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int wanted = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000000;
  const std::string source = folder + "/source.bin";
  {
    std::vector<char> bytes(std::size_t{16} << 20);
    std::mt19937_64 random(7);
    for (auto& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(source, std::ios::binary).write(bytes.data(), bytes.size());
  }
  SilentBoxes boxes;
  InstallBoxes(&boxes);
  TForm1 form;
  form.show();
  QApplication::processEvents();
  Unit1().Session.SourcePath = source;
  Unit1().Session.TargetPath = folder + "/target.bin";
  form.SpinEdit1->setValue(wanted);

  form.CheckBox2->setChecked(false);
  const double runWithoutRows = Seconds([&] { form.Button2->click(); });
  form.CheckBox2->setChecked(true);
  const double runWithRows = Seconds([&] {
    form.Button2->click();
    QApplication::processEvents();
  });
  auto* selectAllButton = form.findChild<QPushButton*>("Button14");
  auto* applyAllButton = form.findChild<QPushButton*>("Button16");
  std::vector<double> selectAllSamples;
  std::vector<double> clickSamples;
  for (int round = 0; round < 20 * rounds; ++round) {
    selectAllSamples.push_back(Seconds([&] {
      selectAllButton->click();
      QApplication::processEvents();
    }));
    clickSamples.push_back(Seconds([&] {
      QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      QApplication::processEvents();
    }));
  }
  const std::size_t rows = Unit1().Combos.RowCount();
  // Every row of the list into the target of the window's session: one run per row.
  Unit1().Session.TargetPath = folder + "/apply-all.bin";
  std::vector<double> applyAllSamples;
  for (int round = 0; round < (rows <= 1000000 ? rounds : 0); ++round) {
    applyAllSamples.push_back(Seconds([&] {
      applyAllButton->click();
      QApplication::processEvents();
    }));
  }
  const double scroll = Seconds([&] {
    form.ListBox2->verticalScrollBar()->setValue(static_cast<int>(rows / 2));
    form.ApplicationEvents1Idle();
    QApplication::processEvents();
  });
  boxes.name = QString::fromStdString(folder + "/million.cmb");
  const double save = Seconds([&] { form.findChild<QPushButton*>("Button18")->click(); });
  const double load = Seconds([&] { form.findChild<QPushButton*>("Button19")->click(); });

  // Apply All of 100,000 combinations against the same ones applied one run at a time.
  CombinationList list;
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    list.Append({0, static_cast<std::uint8_t>(random()),
                 static_cast<std::uint32_t>(random() % (16u << 20))});
  }
  std::vector<std::size_t> everyRow(list.RowCount());
  std::iota(everyRow.begin(), everyRow.end(), std::size_t{0});
  SessionState state;
  state.SourcePath = source;
  state.TargetPath = folder + "/batch.bin";
  SilentOutwardOperations quiet;
  CombinationBatch batch;
  batch.Settings.AutoRandomize = false;
  const double applyAll =
      Seconds([&] { RunCombinationBatch(list, everyRow, batch, state, quiet); });
  std::ifstream batchResult(state.TargetPath, std::ios::binary);
  const std::vector<char> batchBytes((std::istreambuf_iterator<char>(batchResult)), {});
  std::ifstream original(source, std::ios::binary);
  std::vector<char> expected((std::istreambuf_iterator<char>(original)), {});
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    const CombinationValues values = list.Values(row);
    expected[static_cast<std::size_t>(values.Address)] = static_cast<char>(values.New);
  }

  std::printf("rows in the list:                       %zu\n", rows);
  // With a screen reader's bus running (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on xcb), the lists
  // tell it of every change: the figures below include that.
  std::printf("assistive technology listening:         %s\n",
              QAccessible::isActive() ? "yes" : "no");
  std::printf("run of %zu, rows shown, beyond the run:  %.3f s (target < 2 s)\n", rows,
              runWithRows - runWithoutRows);
  std::printf("Select All of the rows:                 %.4f s (median of %zu)\n",
              Median(selectAllSamples), selectAllSamples.size());
  std::printf("a click on a row:                       %.4f s (median of %zu)\n",
              Median(clickSamples), clickSamples.size());
  std::printf("scroll to the middle, columns aligned:  %.3f s\n", scroll);
  std::printf("save the rows:                          %.3f s (target < 1 s)\n", save);
  std::printf("load the rows:                          %.3f s (target < 1 s)\n", load);
  if (!applyAllSamples.empty()) {
    std::printf("Apply All of every row in the window:   %.3f s (median of %d)\n",
                Median(applyAllSamples), rounds);
  }
  std::printf("Apply All of 100,000 combinations:      %.3f s (target < 10 s), %s\n", applyAll,
              batchBytes == expected ? "same bytes as one by one" : "BYTES DIFFER");
  InstallBoxes(nullptr);
  return 0;
}

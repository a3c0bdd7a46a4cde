// The combination list's context menu, and the search for the combinations that matter that it
// starts: the test program and its texts come from "Corrupted File Testing", the rows from the
// list, the answer goes back to the list as its selection.

#include "ui/unit1.h"

#include <QCheckBox>
#include <QMenu>
#include <QShortcut>

#include "combos/combination_batch.h"
#include "common/failure.h"
#include "narrowing/narrowing_session.h"
#include "narrowing/searched_rows.h"
#include "platform/file_operations.h"
#include "testhost/hosted_program.h"
#include "ui/combination_table_model.h"
#include "ui/modal_boxes.h"
#include "ui/narrowing_dialog.h"
#include "ui/text_field.h"

namespace glitchmill::ui {
namespace {

// The rows `rows` of the list as a search takes them; none (after the batch's box) when a cell
// does not convert.
std::optional<std::vector<SearchedRow>> SearchedRowsOf(const CombinationList& list,
                                                       const std::vector<std::size_t>& rows) {
  try {
    return SearchedRows(list, rows);
  } catch (const Failure&) {
    Boxes().ShowInformation(kBatchProcessingError);
    return std::nullopt;
  }
}

QString ResultText(const NarrowingReport& report, std::size_t rowCount) {
  const RowSearchResult& search = report.Search;
  QString text = QString("%1 of %2 combinations matter (%3 test runs).")
                     .arg(search.Found.size())
                     .arg(rowCount)
                     .arg(search.RunsMade);
  const std::string groups = search.GroupsHidRows ? kGroupsHidRowsText : "";
  for (const std::string& more : {search.Message, groups, search.Inconsistency,
                                  report.TargetFailure, report.ScratchFailure}) {
    if (!more.empty()) text += "\n" + QString::fromStdString(more);
  }
  return text;
}

}  // namespace

void TForm1::ShowCombinationMenu(UniformRowView* list, QPoint position) {
  QMenu menu(this);
  menu.setObjectName("CombinationMenu");
  menu.addAction("Find the combinations that matter...", this,
                 [this] { FindCombinationsThatMatter(); });
  menu.addSeparator();
  menu.addAction("Export Patch...", this, [this] { ExportPatch(); });
  menu.addAction("Import Patch...", this, [this] { ImportPatch(); });
  menu.exec(list->viewport()->mapToGlobal(position));
}

void TForm1::FindCombinationsThatMatter() {
  SessionState& session = Unit1().Session;
  if (session.SourcePath.empty() || !FileExists(session.SourcePath)) {
    Boxes().ShowInformation("Select a file to corrupt first: the test runs damage copies of it.");
    return;
  }
  const std::string program = Unit1().TestHostPath;
  if (program.empty() || !FileExists(program)) {
    Boxes().ShowInformation(
        "Select the file to execute first: the test runs start it on each damaged copy.");
    return;
  }
  const std::size_t rowCount = Unit1().Combos.RowCount();
  if (rowCount == 0) {
    Boxes().ShowInformation("The combo list is empty.");
    return;
  }
  const std::vector<std::size_t> selected = Combos->SelectedRows();
  const TestProgramSetup setup = TestProgram();
  const QString programLine =
      QString::fromStdString(program + " " + setup.Parameters("<damaged copy>"));
  std::size_t searchedRows = 0;
  const auto prepare = [&](const NarrowingChoices& choices) -> std::optional<NarrowingRequest> {
    std::vector<std::size_t> rows = selected;
    if (!choices.SelectedRowsOnly) {
      rows.resize(rowCount);
      for (std::size_t row = 0; row < rowCount; ++row) rows[row] = row;
    }
    auto searched = SearchedRowsOf(Unit1().Combos, rows);
    if (!searched) return std::nullopt;
    NarrowingRequest request;
    request.SourcePath = session.SourcePath;
    request.TargetPath = session.TargetPath;
    request.OverwriteSource = CheckBox4->isChecked();
    request.Program = setup;
    request.Rule = choices.Rule;
    request.Timeout = TimeoutFromSeconds(choices.TimeoutSeconds);
    request.Search.Question = choices.Question;
    request.Search.Jobs = choices.Jobs;
    request.Rows = std::move(*searched);
    searchedRows = rows.size();
    return request;
  };

  NarrowingDialog dialog(this, programLine, selected.size(), rowCount, session.LastAddress + 1,
                         prepare);
  if (!ShowWorkDialog(dialog)) return;
  if (!dialog.StartFailure().isEmpty()) {
    Boxes().ShowInformation(dialog.StartFailure());
    return;
  }
  if (!dialog.Report()) return;  // never started
  const NarrowingReport& report = *dialog.Report();
  if (report.Search.FoundNothing()) {
    Boxes().ShowInformation(QString::fromStdString(report.Search.Message));
    return;
  }
  Combos->SelectOnly(report.FoundListIndices);
  if (!report.FoundListIndices.empty()) {
    const int first = static_cast<int>(report.FoundListIndices.front());
    for (UniformRowView* list : {ListBox1, ListBox2, ListBox3})
      list->scrollTo(Combos->index(first, list->modelColumn()));
  }
  Boxes().ShowInformation(ResultText(report, searchedRows));
}

}  // namespace glitchmill::ui

// The combination list's patches: "Export Patch..." writes the rows as an IPS or BPS patch of
// the adopted source, "Import Patch..." reads one into the list, as "Load Combos" loads a file.

#include "ui/unit1.h"

#include <optional>

#include "common/failure.h"
#include "patches/patch_exchange.h"
#include "platform/file_operations.h"
#include "platform/path_parts.h"
#include "ui/combination_table_model.h"
#include "ui/modal_boxes.h"

namespace glitchmill::ui {
namespace {

// The adopted source a patch is made against or read with; none (after a box) when there is
// none.
std::optional<std::string> PatchSourcePath() {
  const std::string& source = Unit1().Session.SourcePath;
  if (source.empty() || !FileExists(source)) {
    Boxes().ShowInformation("Select a file to corrupt first: a patch is made against it.");
    return std::nullopt;
  }
  return source;
}

void ShowFailure() {
  Boxes().ShowInformation(QString::fromStdString(ErrorReport(CurrentExceptionAsFailure())));
}

}  // namespace

void TForm1::ExportPatch() {
  const auto sourcePath = PatchSourcePath();
  if (!sourcePath) return;
  const std::size_t rowCount = Unit1().Combos.RowCount();
  if (rowCount == 0) {
    Boxes().ShowInformation("The combo list is empty.");
    return;
  }
  std::vector<std::size_t> rows = Combos->SelectedRows();
  if (!rows.empty() && rows.size() < rowCount) {
    const QString selection = rows.size() == 1 ? QString("the selected row")
                                               : QString("the %1 selected rows").arg(rows.size());
    const auto onlySelected =
        Boxes().Ask(QString("Export only %1? (No: all %2 rows)").arg(selection).arg(rowCount));
    if (!onlySelected) return;
    if (!*onlySelected) rows.clear();
  }
  if (rows.empty() || rows.size() == rowCount) {
    rows.resize(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) rows[row] = row;
  }
  const auto fitName = [](const QString& name, int filter) {
    const std::string text = name.toStdString();
    const std::string stem = text.substr(0, text.size() - ExtensionPart(text).size());
    return QString::fromStdString(stem + (filter == 0 ? ".bps" : ".ips"));
  };
  if (!Boxes().ChooseFileToSave(PatchDialog, fitName)) return;
  const std::string typed = PatchDialog.FileName.toStdString();
  const PatchFileChoice choice =
      ChoosePatchFile(typed, PatchDialog.FilterIndex == 0 ? PatchFormat::Bps : PatchFormat::Ips);
  // The dialog asked about the name typed in it, not about this one.
  if (choice.Path != typed && FileExists(choice.Path) &&
      !Boxes().Confirm(QString("Replace existing file \"%1\"?").arg(choice.Path.c_str()))) {
    return;
  }
  PatchDialog.FileName = QString::fromStdString(choice.Path);
  try {
    FilePatchSource source(*sourcePath);
    const RowsAsBytes bytes = BytesOfRows(Unit1().Combos, rows, source);
    WritePatchFile(choice.Path, EncodePatch(choice.Format, bytes.Bytes, source));
    if (const std::string warning = MismatchWarning(bytes); !warning.empty()) {
      Boxes().ShowInformation(QString::fromStdString(warning));
    }
  } catch (...) {
    ShowFailure();
  }
}

void TForm1::ImportPatch() {
  const auto sourcePath = PatchSourcePath();
  if (!sourcePath) return;
  if (!Boxes().ChooseFileToOpen(PatchOpenDialog)) return;
  ImportedPatch imported;
  try {
    // Read whole before the list is touched: a bad patch changes nothing.
    FilePatchSource source(*sourcePath);
    imported =
        ::glitchmill::ImportPatch(ReadPatchFile(PatchOpenDialog.FileName.toStdString()), source);
  } catch (...) {
    ShowFailure();
    return;
  }
  if (Boxes().Confirm("Clear combo list before loading?")) Combos->Clear();
  Combos->BeginUpdate();
  for (const Combination& row : imported.Rows) Combos->Append(row);
  Combos->EndUpdate();
  if (!imported.LeftOut.empty()) {
    QStringList sentences;
    for (const std::string& sentence : imported.LeftOut)
      sentences << QString::fromStdString(sentence);
    Boxes().ShowInformation(sentences.join("\n"));
  }
}

}  // namespace glitchmill::ui

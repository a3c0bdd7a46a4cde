// Handlers of the combination list: adding, editing, selecting, aligning the columns,
// applying and reverting, saving and loading.

#include "ui/unit1.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <functional>
#include <optional>

#include "combos/combination_batch.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "engine/corruption_run.h"
#include "hex/hex_field_rules.h"
#include "hex/hex_text.h"
#include "platform/file_operations.h"
#include "ui/combination_table_model.h"
#include "ui/hex_field.h"
#include "ui/long_work_progress.h"
#include "ui/modal_boxes.h"
#include "ui/window_outward_operations.h"

namespace glitchmill::ui {

void TForm1::Button5Click() {
  Combos->BeginUpdate();
  try {
    for (HexField* field : {Edit6, Edit7, Edit8}) ParseHex(field->text().toStdString());
  } catch (const Failure&) {
    Combos->EndUpdate();
    Boxes().ShowInformation(kIncorrectHexExpression);
    return;
  }
  for (HexField* field : {Edit6, Edit7, Edit8}) {
    while (field->text().size() < field->Digits()) field->setText("0" + field->text());
  }
  Combos->AppendTyped(Edit6->text(), Edit7->text(), Edit8->text());
  if (Unit1().InputAutoSwitch) Edit6->setFocus(Qt::OtherFocusReason);
  Combos->EndUpdate();
}

void TForm1::Button6Click() { Combos->RemoveSelected(); }

void TForm1::Button7Click() { Combos->Clear(); }

void TForm1::Button14Click() { Combos->SetAllSelected(true); }

void TForm1::Button15Click() { Combos->SetAllSelected(false); }

void TForm1::EditSelectedCell(CombinationColumn column, const char* title, const char* prompt,
                              int digits) {
  // The first click of the double-click has already made the row under the mouse the only
  // selected one, in the common case.
  const std::vector<std::size_t> selected = Combos->SelectedRows();
  if (selected.size() != 1) return;
  const std::size_t row = selected.front();
  const CombinationList& list = Unit1().Combos;
  const auto answer =
      Boxes().PromptText(title, prompt, QString::fromStdString(list.CellText(row, column)));
  if (!answer || answer->size() > digits) return;
  const QString padded = QString(digits - answer->size(), '0') + *answer;
  for (QChar c : padded) {
    if (c.unicode() >= 0x80 || !IsHexDigit(static_cast<char>(c.unicode()))) return;
  }
  Combos->SetCellText(static_cast<int>(row), column, padded);
}

void TForm1::ListBox1DblClick() {
  EditSelectedCell(CombinationColumn::Old, "Modify Old Value...", "Change \"Old\" Value To:", 2);
}

void TForm1::ListBox2DblClick() {
  EditSelectedCell(CombinationColumn::New, "Modify New Value...", "Change \"New\" Value To:", 2);
}

void TForm1::ListBox3DblClick() {
  EditSelectedCell(CombinationColumn::Address, "Modify Address...",
                   "Change \"Address\" Value To:", 8);
}

void TForm1::Edit6Change() {
  if (!Unit1().InputAutoSwitch || Edit6->text().size() != 2) return;
  Edit7->selectAll();
  Edit7->setFocus(Qt::OtherFocusReason);
}

void TForm1::Edit7Change() {
  if (!Unit1().InputAutoSwitch || Edit7->text().size() != 2) return;
  Edit8->selectAll();
  Edit8->setFocus(Qt::OtherFocusReason);
}

void TForm1::Edit8Change() {
  if (!Unit1().InputAutoSwitch || Edit8->text().size() != 8) return;
  Button5->setFocus(Qt::OtherFocusReason);
}

void TForm1::AlignColumnsAndShowWindow() {
  // In per-row scrolling the scroll bar's value is the top row.
  const auto top = [](UniformRowView* list) { return list->verticalScrollBar()->value(); };
  const auto setTop = [](UniformRowView* list, int row) {
    list->verticalScrollBar()->setValue(row);
  };
  if (top(ListBox1) != top(ListBox2) && top(ListBox3) != top(ListBox1)) {
    setTop(ListBox2, top(ListBox1));
    setTop(ListBox3, top(ListBox1));
  }
  if (top(ListBox2) != top(ListBox1) && top(ListBox3) != top(ListBox2)) {
    setTop(ListBox1, top(ListBox2));
    setTop(ListBox3, top(ListBox2));
  }
  if (top(ListBox3) != top(ListBox2) && top(ListBox3) != top(ListBox1)) {
    setTop(ListBox1, top(ListBox3));
    setTop(ListBox2, top(ListBox3));
  }
  // Brings back a window that an operation left hidden, once the operation is over.
  if (isHidden() && LongWorkProgress::Active() == nullptr) {
    show();
    raise();
    activateWindow();
  }
}

// The batch forces a copy of the window's settings for its runs, so the window keeps showing
// the user's own settings throughout, and keeps them even when the batch fails.
void TForm1::RunBatch(BatchDirection direction) {
  const bool apply = direction == BatchDirection::Apply;
  CombinationBatch batch;
  batch.Direction = direction;
  batch.NotifyMismatch = CheckBox5->isChecked();
  batch.Settings = ReadCorruptionSettings();
  LongWorkProgress progress(this, apply ? "Applying" : "Reverting", "rows");
  WindowOutwardOperations outward(*this, &progress);
  if (RunCombinationBatch(Unit1().Combos, Combos->SelectedRows(), batch, Unit1().Session,
                          outward) == BatchOutcome::Cancelled) {
    progress.ShowCancelled("the rows before stay written.");
  }
}

void TForm1::Button8Click() { RunBatch(BatchDirection::Apply); }

void TForm1::Button9Click() { RunBatch(BatchDirection::Revert); }

void TForm1::Button16Click() {
  Button14Click();
  Button8Click();
}

void TForm1::Button17Click() {
  Button14Click();
  Button9Click();
}

namespace {

// How many rows list work does between looks at the clock (and at Cancel).
constexpr std::int64_t kRowsBetweenLooks = 4096;

// Ends a bulk change of the columns however the change ends.
class ColumnsUpdate {
 public:
  explicit ColumnsUpdate(CombinationTableModel& model) : model_(model) { model_.BeginUpdate(); }
  ~ColumnsUpdate() { model_.EndUpdate(); }
  ColumnsUpdate(const ColumnsUpdate&) = delete;
  ColumnsUpdate& operator=(const ColumnsUpdate&) = delete;

 private:
  CombinationTableModel& model_;
};

void ShowFailureThenClose(const std::function<void()>& close) {
  Boxes().ShowInformation(QString::fromStdString(ErrorReport(CurrentExceptionAsFailure())));
  try {
    close();
  } catch (...) {
    Boxes().ShowInformation(kErrorWhenClosingFiles);
  }
}

}  // namespace

void TForm1::Button18Click() {
  const auto fitName = [](const QString& name, int filter) {
    return QString::fromStdString(FitComboExtension(name.toStdString(), filter == 0));
  };
  if (!Boxes().ChooseFileToSave(SaveDialog1, fitName)) return;
  std::string path = SaveDialog1.FileName.toStdString();
  if (SaveDialog1.FilterIndex == 0) {
    const std::string extended = WithComboExtension(path);
    // The dialog asked about the name typed in it, not about this one.
    if (extended != path && FileExists(extended) &&
        !Boxes().Confirm(QString("Replace existing file \"%1\"?").arg(extended.c_str()))) {
      return;
    }
    path = extended;
    SaveDialog1.FileName = QString::fromStdString(path);
  }
  CombinationFileWriter writer;
  LongWorkProgress progress(this, "Saving", "rows");
  try {
    writer.Create(path);
    const CombinationList& list = Unit1().Combos;
    const std::size_t rows = list.RowCount();
    for (std::size_t row = 0; row < rows; ++row) {
      if (static_cast<std::int64_t>(row) % kRowsBetweenLooks == 0 &&
          !progress.Advance(static_cast<std::int64_t>(row), static_cast<std::int64_t>(rows))) {
        // Stopped: the file it would have replaced is kept as it was.
        writer.Abandon();
        progress.ShowCancelled("nothing was saved.");
        return;
      }
      const CombinationValues values = list.Values(row);
      writer.Write(EncodeCombinationRecord(values.Old, values.New, values.Address));
    }
    writer.Close();
  } catch (...) {
    // Closing here also removes the incomplete file.
    progress.HideDialog();
    ShowFailureThenClose([&] { writer.Abandon(); });
    return;
  }
  progress.HideDialog();
  if (Boxes().Confirm("Combos saved. Clear combo list now?")) Combos->Clear();
}

void TForm1::Button19Click() {
  if (!Boxes().ChooseFileToOpen(OpenDialog3)) return;
  LoadCombinationFile(OpenDialog3.FileName.toStdString());
}

void TForm1::LoadCombinationFile(const std::string& path) {
  CombinationFileReader reader;
  // Counted from the question's answer on, not from when the question was asked.
  std::optional<LongWorkProgress> progress;
  try {
    bool clearFirst = false;
    bool firstRecord = true;
    std::optional<ColumnsUpdate> update;
    ReadCombinationFile(
        reader, path,
        [&] {
          clearFirst = Boxes().Confirm("Clear combo list before loading?");
          update.emplace(*Combos);
          progress.emplace(this, "Loading", "rows");
        },
        [&](const Combination& record) {
          // Cleared only once a record was read: a file that yields none keeps the list.
          if (firstRecord && clearFirst) Combos->Clear();
          firstRecord = false;
          Combos->Append(record);
        },
        // Stopped between rows, the rows read so far stay.
        [&](std::int64_t done, std::int64_t total) {
          return done % kRowsBetweenLooks != 0 || progress->Advance(done, total);
        });
  } catch (...) {
    if (progress) progress->HideDialog();
    ShowFailureThenClose([&] { reader.Close(); });
    return;
  }
  if (progress && progress->CancelRequested())
    progress->ShowCancelled("the rows read so far stay in the list.");
}

void TForm1::Timer1Timer() { AlignColumnsAndShowWindow(); }

void TForm1::ApplicationEvents1Idle() { AlignColumnsAndShowWindow(); }

}  // namespace glitchmill::ui

// Handlers of the source and target files: adopting a source, naming the target, and the
// copies and deletions between them.

#include "ui/unit1.h"

#include <QCheckBox>
#include <optional>

#include "common/failure.h"
#include "files/source_measuring.h"
#include "files/target_naming.h"
#include "hex/hex_text.h"
#include "platform/file_operations.h"
#include "ui/hex_field.h"
#include "ui/modal_boxes.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"

namespace glitchmill::ui {

void TForm1::DeriveTargetIntoEdit5(OverwriteStep overwriteStep, TargetPaint paint) {
  SessionState& session = Unit1().Session;
  const TargetNamingOptions options{CheckBox6->isChecked(), session.FixedTargetName,
                                    CheckBox4->isChecked()};
  session.TargetPath = DeriveTargetPath(session.SourcePath, options,
                                        overwriteStep == OverwriteStep::Included, session.Random);
  Edit5->setText(QString::fromStdString(session.TargetPath));
  if (paint == TargetPaint::Repainted) PaintPath(Edit5, false);
}

void TForm1::RefreshSource() {
  SessionState& session = Unit1().Session;
  DeriveTargetIntoEdit5(OverwriteStep::Included);
  Edit1->setText(QString::fromStdString(session.SourcePath));
  PaintPath(Edit1, false);
  const std::int64_t lastAddress = MeasureSourceLastAddress(session.SourcePath);
  session.LastAddress = lastAddress;
  const QString digits = QString::fromStdString(FormatHex(lastAddress, 8));
  Label5->setText("File Length: " + digits);
  Edit4->setText(digits);
}

void TForm1::RefreshSourceReportingFailure() {
  try {
    RefreshSource();
  } catch (...) {
    Boxes().ShowInformation(QString::fromStdString(ErrorReport(CurrentExceptionAsFailure())));
  }
}

void TForm1::Button1Click() {
  if (!Boxes().ChooseFileToOpen(OpenDialog1)) return;
  SessionState& session = Unit1().Session;
  session.SourcePath = OpenDialog1.FileName.toStdString();
  if (session.SourcePath.empty() || !FileExists(session.SourcePath)) return;
  RefreshSourceReportingFailure();
}

void TForm1::CheckBox4Click() {
  const std::string& source = Unit1().Session.SourcePath;
  if (source.empty() || !FileExists(source)) return;
  RefreshSourceReportingFailure();
}

void TForm1::CheckBox6Click() {
  if (Edit1->text().isEmpty()) return;
  DeriveTargetIntoEdit5(OverwriteStep::Included, TargetPaint::Kept);
}

void TForm1::Button4Click() {
  Unit1().Session.TargetPath = Edit5->text().toStdString();
  PaintPath(Edit5, false);
}

void TForm1::CopyHidingWindow(const std::string& from, const std::string& to) {
  if (CheckBox8->isChecked()) hide();
  std::optional<Failure> refused;
  try {
    // With "Overwrite current file" both are one file: nothing to copy, nothing to say.
    if (from != to) CopyFileReplacing(from, to);
  } catch (const Failure& failure) {
    refused = failure;
  }
  if (CheckBox8->isChecked()) {
    show();
    raise();
    activateWindow();
  }
  // Said, not swallowed: a user who restored a file must not believe it restored when it is not.
  if (refused) Boxes().ShowInformation(QString::fromStdString(ErrorReport(*refused)));
}

void TForm1::Button20Click() {
  CopyHidingWindow(Unit1().Session.SourcePath, Unit1().Session.TargetPath);
}

void TForm1::Button12Click() {
  CopyHidingWindow(Unit1().Session.TargetPath, Unit1().Session.SourcePath);
}

void TForm1::OfferToDelete(TextField* field) {
  const QString path = field->text();
  if (FileExists(path.toStdString()) &&
      Boxes().Confirm(QString("Do you want to delete file \"%1\"?").arg(path)) &&
      !RemoveFile(path.toStdString())) {
    Boxes().ShowInformation(QString("Cannot delete file \"%1\".").arg(path));
  }
  // Undo the word selection of the double-click.
  field->deselect();
  field->setCursorPosition(0);
}

void TForm1::Edit1DblClick() { OfferToDelete(Edit1); }

void TForm1::Edit5DblClick() { OfferToDelete(Edit5); }

void TForm1::Button3Click() {
  if (Edit1->text().isEmpty() || CheckBox4->isChecked()) return;
  DeriveTargetIntoEdit5(OverwriteStep::Left);
}

}  // namespace glitchmill::ui

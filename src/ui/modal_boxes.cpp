#include "ui/modal_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QUrl>

#include "ui/application_texts.h"

namespace glitchmill::ui {
namespace {

ModalBoxes* installed = nullptr;

QWidget* Owner() { return QApplication::activeWindow(); }

}  // namespace

QString AnyFilesFilter(const QString& description) {
#ifdef Q_OS_WIN
  return description + " (*.*)";
#else
  // "*.*" would hide the files without an extension here.
  return description + " (*)";
#endif
}

QString ProgramsFilter(const QString& description) {
#ifdef Q_OS_WIN
  return description + " (*.exe)";
#else
  // Programs have no extension here: the pattern takes every file, the dialog keeps programs.
  return AnyFilesFilter(description);
#endif
}

namespace {

#ifndef Q_OS_WIN
// Hides the files that cannot be executed while it is on; folders always show.
class ProgramsOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void Set(bool on) {
    if (on == on_) return;
    on_ = on;
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!on_ || files == nullptr) return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    return info.isDir() || info.isExecutable();
  }

 private:
  bool on_ = false;
};
#endif

// Where programs have no extension, their filter shows the files that can be executed, and
// Qt's own dialog is used, since only it can filter by that.
void ShowProgramsByTheirRights(QFileDialog& box, const FileDialog& dialog) {
#ifdef Q_OS_WIN
  (void)box;
  (void)dialog;
#else
  if (dialog.ProgramsFilterIndex < 0 || dialog.ProgramsFilterIndex >= dialog.Filters.size()) return;
  box.setOption(QFileDialog::DontUseNativeDialog);
  auto* proxy = new ProgramsOnly(&box);
  box.setProxyModel(proxy);
  const QString programs = dialog.Filters.at(dialog.ProgramsFilterIndex);
  const auto follow = [proxy, programs](const QString& filter) { proxy->Set(filter == programs); };
  QObject::connect(&box, &QFileDialog::filterSelected, proxy, follow);
  follow(box.selectedNameFilter());
#endif
}

// A file dialog starting from the name and filter `dialog` kept.
void StartFrom(QFileDialog& box, const FileDialog& dialog) {
  box.setNameFilters(dialog.Filters);
  if (dialog.FilterIndex >= 0 && dialog.FilterIndex < dialog.Filters.size()) {
    box.selectNameFilter(dialog.Filters.at(dialog.FilterIndex));
  }
  if (!dialog.FileName.isEmpty()) box.selectFile(QDir::fromNativeSeparators(dialog.FileName));
}

// Shows the dialog; on confirmation `dialog` keeps the name and filter chosen. Qt's dialogs give
// "/" on every system: the name is kept as the system writes it (C:\data\song.mp3 on Windows),
// which is how every field, question and command line of the window shows and passes it.
bool RunAndKeep(QFileDialog& box, FileDialog& dialog) {
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
  dialog.FileName = QDir::toNativeSeparators(box.selectedFiles().constFirst());
  dialog.FilterIndex = std::max<int>(0, dialog.Filters.indexOf(box.selectedNameFilter()));
  return true;
}

}  // namespace

ModalBoxes& Boxes() {
  static QtModalBoxes qtBoxes;
  return installed != nullptr ? *installed : qtBoxes;
}

ModalBoxes* InstallBoxes(ModalBoxes* boxes) {
  ModalBoxes* previous = installed;
  installed = boxes;
  return previous;
}

namespace {

// A message box that shows its text as it is.
class PlainBox : public QMessageBox {
 public:
  PlainBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
      : QMessageBox(icon, title, text, buttons, Owner()) {
    setTextFormat(Qt::PlainText);
  }
};

}  // namespace

void QtModalBoxes::ShowInformation(const QString& text) {
  PlainBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok);
  box.exec();
}

bool QtModalBoxes::Confirm(const QString& text) { return Ask(text).value_or(false); }

std::optional<bool> QtModalBoxes::Ask(const QString& text) {
  PlainBox box(QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape and the close button press the escape button: one of its own, never shown, so that
  // closing is told apart from No.
  QPushButton* closed = box.addButton(QMessageBox::Cancel);
  closed->hide();
  box.setEscapeButton(closed);
  box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return true;
  if (box.clickedButton() == box.button(QMessageBox::No)) return false;
  return std::nullopt;
}

std::optional<bool> QtModalBoxes::KeepOrDiscard(const QString& text) {
  PlainBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::NoButton);
  QPushButton* keep = box.addButton("Keep", QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(keep);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == keep) return true;
  if (box.clickedButton() == discard) return false;
  return std::nullopt;
}

TrialOutcome::Answer QtModalBoxes::JudgeRun(const QString& text) {
  PlainBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::Yes | QMessageBox::No);
  QPushButton* cannotTell = box.addButton("Can't tell", QMessageBox::RejectRole);
  box.setEscapeButton(cannotTell);
  box.exec();
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return TrialOutcome::Answer::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return TrialOutcome::Answer::No;
  return TrialOutcome::Answer::CannotTell;
}

std::optional<QString> QtModalBoxes::PromptText(const QString& title, const QString& prompt,
                                                const QString& defaultText) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setTextValue(defaultText);
  if (auto* field = dialog.findChild<QLineEdit*>()) {
    field->setMaxLength(255);
    field->selectAll();
  }
  dialog.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

void QtModalBoxes::ShowFailureReport(const QString& message) {
  PlainBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok);
  box.exec();
}

bool QtModalBoxes::ChooseFileToOpen(FileDialog& dialog) {
  QFileDialog box(Owner(), dialog.Title);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  // The name typed need not exist: the caller decides what a missing file means.
  box.setFileMode(QFileDialog::AnyFile);
  StartFrom(box, dialog);
  ShowProgramsByTheirRights(box, dialog);
  return RunAndKeep(box, dialog);
}

std::optional<QString> QtModalBoxes::ChooseFolder(const QString& title, const QString& start) {
  const QString folder = QFileDialog::getExistingDirectory(Owner(), title, start);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

bool QtModalBoxes::ChooseFileToSave(FileDialog& dialog,
                                    const std::function<QString(const QString&, int)>& fitName) {
  QFileDialog box(Owner(), dialog.Title);
  // Qt's own dialog on every system: only it lets the program reach the file-name box.
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setAcceptMode(QFileDialog::AcceptSave);
  StartFrom(box, dialog);
  const auto fit = [&box, &dialog, &fitName] {
    auto* nameBox = box.findChild<QLineEdit*>("fileNameEdit");
    if (nameBox == nullptr) return;
    const int filter = static_cast<int>(dialog.Filters.indexOf(box.selectedNameFilter()));
    nameBox->setText(fitName(nameBox->text(), filter));
  };
  QObject::connect(&box, &QFileDialog::filterSelected, &box, fit);
  QTimer::singleShot(0, &box, fit);
  return RunAndKeep(box, dialog);
}

void QtModalBoxes::ShowFolder(const QString& folder) {
  // By its file URL: the path is never read as a command or as options.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
    ShowInformation("Cannot show \"" + folder + "\" in a file manager.");
}

}  // namespace glitchmill::ui

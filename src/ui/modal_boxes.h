#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "narrowing/trial_outcome.h"

namespace glitchmill::ui {

// A file dialog of the window: it keeps the file name and the filter last confirmed in it, and
// starts from them the next time it is shown.
struct FileDialog {
  QString Title;
  QStringList Filters;  // "Description (patterns)"
  QString FileName;
  int FilterIndex = 0;
  // The filter, if any, that shows programs only (made by ProgramsFilter).
  int ProgramsFilterIndex = -1;
};

// `description` with the pattern of every file: "(*.*)" on Windows, "(*)" elsewhere, where
// "*.*" would hide the files without an extension.
QString AnyFilesFilter(const QString& description);
// `description` with the pattern of programs: "(*.exe)" on Windows; elsewhere, where programs
// have no extension, "(*)", and the dialog shows the files that can be executed.
QString ProgramsFilter(const QString& description);

// Every box the window shows goes through here, so that tests can answer them. Texts are shown
// as they are, never read as markup: a file may be named "a<b>bold.bin".
class ModalBoxes {
 public:
  virtual ~ModalBoxes() = default;

  // Titled with the application title; one OK button.
  virtual void ShowInformation(const QString& text) = 0;
  // Titled "Confirm"; Yes (the default) and No. True only for Yes: closing it answers No.
  virtual bool Confirm(const QString& text) = 0;
  // The same box for a question that closing leaves open: true for Yes, false for No, nothing
  // when the user closed it (Escape, the close button).
  virtual std::optional<bool> Ask(const QString& text) = 0;
  // A title, a prompt line and a field (at most 255 characters) holding `defaultText`, selected;
  // OK and Cancel. The field's text for OK, nothing for Cancel or closing.
  virtual std::optional<QString> PromptText(const QString& title, const QString& prompt,
                                            const QString& defaultText) = 0;
  // The event loop's report of a failure no handler caught: an error box with one OK button.
  virtual void ShowFailureReport(const QString& message) = 0;
  // A question about a test run the user watches: Yes, No and "Can't tell" (also closing it).
  virtual TrialOutcome::Answer JudgeRun(const QString& text) = 0;
  // A question before work not kept is thrown away: "Keep" (the default, true), "Discard"
  // (false) and Cancel (nothing; also closing it).
  virtual std::optional<bool> KeepOrDiscard(const QString& text) = 0;
  // Shows an open dialog; true when the user confirmed a name, which the dialog then keeps
  // (whether or not a file of that name exists).
  virtual bool ChooseFileToOpen(FileDialog& dialog) = 0;
  // Shows a save dialog that asks before it overwrites a file. While it is open, its file-name
  // box is refitted by `fitName`(text, filter index) when it appears and when the user chooses
  // another filter. True when the user confirmed a name, which the dialog then keeps.
  // A folder dialog titled `title`, starting in `start`: the folder chosen, or nothing.
  virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) = 0;
  virtual bool ChooseFileToSave(FileDialog& dialog,
                                const std::function<QString(const QString&, int)>& fitName) = 0;
  // Shows `folder` in the system's file manager; says so in a box when it cannot.
  virtual void ShowFolder(const QString& folder) = 0;
};

// The boxes in use: Qt's own unless a test installed others.
ModalBoxes& Boxes();
// Makes `boxes` the boxes in use (null: Qt's own again) and returns the ones it replaces.
ModalBoxes* InstallBoxes(ModalBoxes* boxes);

// The real boxes, built on QMessageBox and QInputDialog.
class QtModalBoxes : public ModalBoxes {
 public:
  void ShowInformation(const QString& text) override;
  bool Confirm(const QString& text) override;
  std::optional<bool> Ask(const QString& text) override;
  std::optional<QString> PromptText(const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
  void ShowFailureReport(const QString& message) override;
  TrialOutcome::Answer JudgeRun(const QString& text) override;
  std::optional<bool> KeepOrDiscard(const QString& text) override;
  bool ChooseFileToOpen(FileDialog& dialog) override;
  std::optional<QString> ChooseFolder(const QString& title, const QString& start) override;
  bool ChooseFileToSave(FileDialog& dialog,
                        const std::function<QString(const QString&, int)>& fitName) override;
  void ShowFolder(const QString& folder) override;
};

}  // namespace glitchmill::ui

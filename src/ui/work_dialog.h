#pragma once

#include <QDialog>

namespace glitchmill::ui {

// A window-modal dialog whose work the main window waits for before it closes: the search for
// the rows that matter, the hunt, the gallery of variants. Closing the main window while one is
// open asks it to CancelAndCloseOwner instead; the dialog ends once its work has, and the main
// window then closes (OwnerCloseRequested).
class WorkDialog : public QDialog {
 public:
  using QDialog::QDialog;

  // The main window may not close yet: this dialog must end first.
  virtual bool KeepsOwnerOpen() const = 0;
  // Cancels the work; the dialog ends once it has ended, asking its owner to close.
  void CancelAndCloseOwner() {
    closeOwner_ = true;
    reject();
  }
  bool OwnerCloseRequested() const { return closeOwner_; }

 private:
  bool closeOwner_ = false;
};

}  // namespace glitchmill::ui

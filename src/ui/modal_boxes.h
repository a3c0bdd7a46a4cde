#pragma once

#include <QString>
#include <optional>

namespace glitchmill::ui {

// Every box the window shows goes through here, so that tests can answer them.
class ModalBoxes {
 public:
  virtual ~ModalBoxes() = default;

  // Titled with the application title; one OK button.
  virtual void ShowInformation(const QString& text) = 0;
  // Titled "Confirm"; Yes (the default) and No. True only for Yes.
  virtual bool Confirm(const QString& text) = 0;
  // A title, a prompt line and a field (at most 255 characters) holding `defaultText`, selected;
  // OK and Cancel. The field's text for OK, nothing for Cancel or closing.
  virtual std::optional<QString> PromptText(const QString& title, const QString& prompt,
                                            const QString& defaultText) = 0;
  // The event loop's report of a failure no handler caught: an error box with one OK button.
  virtual void ShowFailureReport(const QString& message) = 0;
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
  std::optional<QString> PromptText(const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
  void ShowFailureReport(const QString& message) override;
};

}  // namespace glitchmill::ui

#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "ui/modal_boxes.h"

namespace glitchmill::ui::testing {

// Boxes answered by the test: every box is recorded as "info: ...", "confirm: ...",
// "prompt: {title} | {prompt} | {default}" or "failure: ..."; confirmations and prompts take
// their answers from the queues (No and Cancel when a queue is empty).
class ScriptedModalBoxes : public ModalBoxes {
 public:
  ScriptedModalBoxes() : previous_(InstallBoxes(this)) {}
  ~ScriptedModalBoxes() override { InstallBoxes(previous_); }

  void ShowInformation(const QString& text) override {
    shown << "info: " + text;
    if (whenShown) whenShown();
  }
  bool Confirm(const QString& text) override;
  // Recorded as "confirm: ..." too; an empty answer closes it.
  std::optional<bool> Ask(const QString& text) override;
  std::optional<QString> PromptText(const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
  void ShowFailureReport(const QString& message) override { shown << "failure: " + message; }
  // Recorded as "judge: ..."; answered by `judge`, or "Can't tell" without one.
  TrialOutcome::Answer JudgeRun(const QString& text) override {
    shown << "judge: " + text;
    return judge ? judge() : TrialOutcome::Answer::CannotTell;
  }
  // Recorded as "keep: ..."; answered from keepAnswers (Keep, Discard, or none: Cancel); none
  // left answers Cancel.
  std::optional<bool> KeepOrDiscard(const QString& text) override {
    shown << "keep: " + text;
    if (keepAnswers.empty()) return std::nullopt;
    const std::optional<bool> answer = keepAnswers.front();
    keepAnswers.pop_front();
    return answer;
  }
  // Recorded as "open: {title} | {name it starts from}"; answered from fileAnswers.
  bool ChooseFileToOpen(FileDialog& dialog) override;
  // Recorded as "folder: {title} | {start}"; answered from folderAnswers (none left: Cancel).
  std::optional<QString> ChooseFolder(const QString& title, const QString& start) override {
    shown << "folder: " + title + " | " + start;
    if (folderAnswers.empty()) return std::nullopt;
    return folderAnswers.takeFirst();
  }
  // Recorded as "show folder: {folder}".
  void ShowFolder(const QString& folder) override { shown << "show folder: " + folder; }
  // Recorded as "save: {title} | {name it starts from, fitted}"; answered from saveAnswers.
  bool ChooseFileToSave(FileDialog& dialog,
                        const std::function<QString(const QString&, int)>& fitName) override;

  QStringList shown;
  // Runs while an information box is up, to look at the window at that moment.
  std::function<void()> whenShown;
  // For Confirm an empty answer (closing) is No.
  std::deque<std::optional<bool>> confirmations;
  std::function<TrialOutcome::Answer()> judge;
  std::deque<std::optional<bool>> keepAnswers;
  // A null QString answers Cancel.
  QStringList promptAnswers;
  QStringList fileAnswers;
  QStringList folderAnswers;
  // The name typed and the filter chosen; none left answers Cancel.
  std::deque<std::pair<QString, int>> saveAnswers;

 private:
  ModalBoxes* previous_;
};

}  // namespace glitchmill::ui::testing

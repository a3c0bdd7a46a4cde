#include "scripted_modal_boxes.h"

namespace glitchmill::ui::testing {

bool ScriptedModalBoxes::Confirm(const QString& text) { return Ask(text).value_or(false); }

std::optional<bool> ScriptedModalBoxes::Ask(const QString& text) {
  shown << "confirm: " + text;
  if (confirmations.empty()) return false;
  const std::optional<bool> answer = confirmations.front();
  confirmations.pop_front();
  return answer;
}

std::optional<QString> ScriptedModalBoxes::PromptText(const QString& title, const QString& prompt,
                                                      const QString& defaultText) {
  shown << "prompt: " + title + " | " + prompt + " | " + defaultText;
  if (promptAnswers.empty()) return std::nullopt;
  const QString answer = promptAnswers.takeFirst();
  if (answer.isNull()) return std::nullopt;
  return answer;
}

bool ScriptedModalBoxes::ChooseFileToOpen(FileDialog& dialog) {
  shown << "open: " + dialog.Title + " | " + dialog.FileName;
  if (fileAnswers.empty()) return false;
  const QString answer = fileAnswers.takeFirst();
  if (answer.isNull()) return false;
  dialog.FileName = answer;
  return true;
}

bool ScriptedModalBoxes::ChooseFileToSave(
    FileDialog& dialog, const std::function<QString(const QString&, int)>& fitName) {
  shown << "save: " + dialog.Title + " | " + fitName(dialog.FileName, dialog.FilterIndex);
  if (saveAnswers.empty()) return false;
  const auto [name, filter] = saveAnswers.front();
  saveAnswers.pop_front();
  dialog.FileName = name;
  dialog.FilterIndex = filter;
  return true;
}

}  // namespace glitchmill::ui::testing

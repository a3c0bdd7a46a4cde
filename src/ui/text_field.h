#pragma once

#include <QLineEdit>

namespace glitchmill::ui {

// A one-line text field as the window's handlers rely on it:
// - the whole text is selected when the focus arrives from the keyboard or from the program (a
//   mouse click places the caret instead);
// - exited() when the focus moves to another control of the window (not when another window
//   is activated);
// - doubleClicked() after a double-click;
// - a typing limit that refuses typing beyond it but never cuts text the program sets (Qt's
//   maxLength would cut both); text from an input method passes the same filter and limit as
//   typed keys.
class TextField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextField(QWidget* parent = nullptr);

  void SetTypingLimit(int characters) { typingLimit_ = characters; }

 signals:
  void exited();
  void doubleClicked();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // The key filter: false discards a typed character before the field sees it.
  virtual bool AcceptsTypedCharacter(QChar) const { return true; }
  // False discards a key that would copy, cut, paste or undo, or erase a word or a line.
  virtual bool AcceptsEditingShortcuts() const { return true; }

  // How many more characters the typing limit lets in, in place of the selection.
  int Room() const;

 private:
  int typingLimit_ = 0;  // 0: no limit
};

}  // namespace glitchmill::ui

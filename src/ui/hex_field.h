#pragma once

#include "ui/text_field.h"

namespace glitchmill::ui {

// A field of `digits` hexadecimal digits: typing (and an input method) takes hex digits and
// backspace only (copy, cut, paste and undo keys and those that erase a word or a line do
// nothing; dropped text is refused); the context menu's paste still works, cut to the room the
// digits leave, as a Windows edit field cuts it; leaving the field empties a text with any other
// character and pads it with zeros, one change at a time; a double-click empties it.
class HexField : public TextField {
  Q_OBJECT

 public:
  HexField(int digits, QWidget* parent = nullptr);

  int Digits() const { return digits_; }
  // The exit rule; runs by itself when the focus leaves the field.
  void ApplyExitRule();
  // What the context menu's Paste does: the clipboard's text in place of the selection, as much
  // of it as the digits leave room for.
  void PasteWithinDigits();

 protected:
  bool AcceptsTypedCharacter(QChar c) const override;
  bool AcceptsEditingShortcuts() const override { return false; }
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // No paste by the middle button: a Windows edit field has none.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int digits_;
};

}  // namespace glitchmill::ui

#pragma once

#include "ui/text_field.h"

namespace glitchmill::ui {

// A field of `digits` hexadecimal digits: typing takes hex digits and backspace only (copy,
// cut, paste and undo keys do nothing, the context menu's paste still works); leaving the field
// empties a text with any other character and pads it with zeros, one change at a time; a
// double-click empties it.
class HexField : public TextField {
  Q_OBJECT

 public:
  HexField(int digits, QWidget* parent = nullptr);

  int Digits() const { return digits_; }
  // The exit rule; runs by itself when the focus leaves the field.
  void ApplyExitRule();

 protected:
  bool AcceptsTypedCharacter(QChar c) const override;
  bool AcceptsClipboardKeys() const override { return false; }

 private:
  int digits_;
};

}  // namespace glitchmill::ui

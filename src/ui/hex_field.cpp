#include "ui/hex_field.h"

#include "hex/hex_field_rules.h"

namespace glitchmill::ui {

HexField::HexField(int digits, QWidget* parent) : TextField(parent), digits_(digits) {
  SetTypingLimit(digits);
  connect(this, &TextField::exited, this, &HexField::ApplyExitRule);
  connect(this, &TextField::doubleClicked, this, [this] { setText(QString()); });
}

void HexField::ApplyExitRule() {
  for (const std::string& step : HexFieldExitSteps(text().toStdString(), digits_)) {
    setText(QString::fromStdString(step));
  }
}

bool HexField::AcceptsTypedCharacter(QChar c) const {
  return c.unicode() < 0x80 && IsHexDigit(static_cast<char>(c.unicode()));
}

}  // namespace glitchmill::ui

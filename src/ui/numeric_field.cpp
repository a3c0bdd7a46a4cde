#include "ui/numeric_field.h"

#include <algorithm>

namespace glitchmill::ui {

NumericField::NumericField(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setKeyboardTracking(false);
}

QValidator::State NumericField::validate(QString&, int&) const {
  // Anything may be typed; the value is settled when it is read.
  return QValidator::Acceptable;
}

int NumericField::valueFromText(const QString& text) const {
  bool isNumber = false;
  const qlonglong number = text.trimmed().toLongLong(&isNumber);
  if (!isNumber) return minimum();
  return static_cast<int>(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void NumericField::fixup(QString& text) const { text = QString::number(valueFromText(text)); }

}  // namespace glitchmill::ui

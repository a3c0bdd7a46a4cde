#pragma once

#include <QSpinBox>

namespace glitchmill::ui {

// An integer field with up and down buttons: text that is not a number reads as the lower
// bound, and a typed value outside the bounds becomes the nearer bound when the field is left.
class NumericField : public QSpinBox {
  Q_OBJECT

 public:
  NumericField(int minimum, int maximum, QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
};

}  // namespace glitchmill::ui

// Handlers of the hexadecimal fields: the specified value, stepping the increase and
// decrease step, and the two converters.

#include "ui/unit1.h"

#include <algorithm>

#include "common/failure.h"
#include "hex/hex_field_rules.h"
#include "hex/hex_text.h"
#include "ui/hex_field.h"
#include "ui/modal_boxes.h"
#include "ui/numeric_field.h"

namespace glitchmill::ui {

void TForm1::Edit12Change() { SpinEdit2->setValue(ByteOfHexText(Edit12->text().toStdString())); }

void TForm1::RadioButton10DblClick() {
  const std::int32_t value = ParseHex(Edit16->text().toStdString());
  Edit16->setText(QString::fromStdString(FormatHex(value == 255 ? 0 : value + 1, 2)));
}

void TForm1::RadioButton11DblClick() {
  const std::int32_t value = ParseHex(Edit16->text().toStdString());
  Edit16->setText(QString::fromStdString(FormatHex(value == 0 ? 255 : value - 1, 2)));
}

void TForm1::Button22Click() {
  const auto input =
      Boxes().PromptText("Enter HEX Value:", "Enter Hexadecimal Value...", "00000000");
  if (!input) return;
  const auto decimal = HexToDecimalText(input->toStdString());
  if (!decimal) return;
  Boxes().PromptText("Your decimal value...", *input + " = ", QString::fromStdString(*decimal));
}

void TForm1::Button23Click() {
  const auto input = Boxes().PromptText("Enter DEC Value:", "Enter decimal Value...", "0");
  if (!input) return;
  const auto hex = DecimalToHexText(input->toStdString());
  if (!hex) return;
  Boxes().PromptText("Your hexadecimal value...", *input + " = ", QString::fromStdString(*hex));
}

}  // namespace glitchmill::ui

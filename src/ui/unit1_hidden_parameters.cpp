// Handlers of the hidden parameters: the random byte range, the byte sequence, the range
// step and the two range moves.

#include "ui/unit1.h"

#include "engine/hidden_parameter_entry.h"
#include "hex/hex_text.h"
#include "ui/hex_field.h"
#include "ui/modal_boxes.h"

namespace glitchmill::ui {

namespace {

constexpr char kModeSettingsIncorrect[] = "Mode settings incorrect - changed back to defaults.";

QString TwoDigits(std::int64_t value) { return QString::fromStdString(FormatHex(value, 2)); }

}  // namespace

void TForm1::RadioButton1DblClick() {
  RandomByteRangeParameters& range = Unit1().Session.RandomByteRange;
  if (!Boxes().Confirm("Do you want to use random byte range, instead of random byte?")) {
    range = {};
    Boxes().ShowInformation("Random byte mode enabled successfully");
    return;
  }
  range.Enabled = true;
  const auto low = Boxes().PromptText("Enter Low Range Value:", "Enter Range's Low Value...",
                                      TwoDigits(range.Low));
  if (!low) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  if (!CheckHexEntry(low->toStdString(), 2)) {
    range = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  const auto high = Boxes().PromptText("Enter Hi Range Value:", "Enter Range's Hi Value...", "FF");
  if (!high) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  const auto checked = CheckRandomByteRange(low->toStdString(), high->toStdString());
  if (!checked) {
    range = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  range = *checked;
  Boxes().ShowInformation("Random byte range mode enabled successfully");
}

void TForm1::RadioButton3DblClick() {
  ByteSequenceParameters& sequence = Unit1().Session.ByteSequence;
  if (!Boxes().Confirm("Do you want to use custom byte sequence, instead of specified value?")) {
    sequence = {};
    Boxes().ShowInformation("Specified value mode enabled successfully");
    return;
  }
  sequence.Enabled = true;
  const auto start = Boxes().PromptText("Enter Low Range Value:", "Enter Range's Low Value...",
                                        TwoDigits(sequence.Start));
  if (!start) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  if (!CheckHexEntry(start->toStdString(), 2)) {
    sequence = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  const auto end = Boxes().PromptText("Enter Hi Range Value:", "Enter Range's Hi Value...",
                                      TwoDigits(sequence.End));
  if (!end) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  const auto checked = CheckByteSequence(start->toStdString(), end->toStdString());
  if (!checked) {
    sequence = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  sequence = *checked;
  Boxes().ShowInformation("Custom byte sequence mode enabled successfully");
}

void TForm1::Label3DblClick() {
  std::int64_t& step = Unit1().Session.RangeStep;
  const auto answer = Boxes().PromptText(
      "Set Step For Range:", "Change Step To:", QString::fromStdString(FormatHex(step, 8)));
  if (!answer) return;
  const auto entry = CheckHexEntry(answer->toStdString(), 8);
  if (!entry) return;
  step = entry->Value;
  Boxes().ShowInformation("Range Step is Now: " + QString::fromStdString(entry->Text));
}

void TForm1::MoveRange(RangeMove move) {
  SessionState& session = Unit1().Session;
  if (!RangeMoveApplies(session.LastAddress)) return;
  session.RangeStep = StepWithin(session.RangeStep, session.LastAddress);
  // Each end is converted when it is moved: a bad end text fails after the start has moved.
  const std::int64_t start = ParseHex(Edit3->text().toStdString());
  Edit3->setText(QString::fromStdString(
      FormatHex(MovedRangeStart(move, start, session.RangeStep, session.LastAddress), 8)));
  const std::int64_t end = ParseHex(Edit4->text().toStdString());
  Edit4->setText(QString::fromStdString(
      FormatHex(MovedRangeEnd(move, end, session.RangeStep, session.LastAddress), 8)));
}

void TForm1::RadioButton5DblClick() { MoveRange(RangeMove::Down); }

void TForm1::RadioButton12DblClick() { MoveRange(RangeMove::Up); }

}  // namespace glitchmill::ui

// Handlers of the hidden parameters: the random byte range, the byte sequence, the range
// step and the two range moves.

#include "ui/unit1.h"

#include <optional>
#include <string_view>

#include "engine/hidden_parameter_entry.h"
#include "hex/hex_text.h"
#include "ui/hex_field.h"
#include "ui/modal_boxes.h"

namespace glitchmill::ui {

namespace {

constexpr char kModeSettingsIncorrect[] = "Mode settings incorrect - changed back to defaults.";

QString TwoDigits(std::int64_t value) { return QString::fromStdString(FormatHex(value, 2)); }

// The texts of a dialog that switches a value mode to a pair of bytes and asks for the two.
struct BytePairDialog {
  const char* question;
  const char* offText;  // shown when the user answers No: the plain mode is back
  const char* onText;   // shown once both bytes are taken
};

// Asks whether to use the pair at all, then for its first and second byte (the first checked
// before the second is asked for), and sets `parameters` from the answers: nothing changes when
// the user closes the question; the defaults when the user says No or an entry is wrong, Enabled
// and the pair when both are right. Cancelling a prompt leaves `parameters` enabled with what it
// held, as the user left it.
template <typename Parameters>
void AskBytePair(Parameters& parameters, const BytePairDialog& dialog, std::int64_t first,
                 const QString& secondDefault,
                 std::optional<Parameters> (*check)(std::string_view, std::string_view)) {
  const std::optional<bool> wanted = Boxes().Ask(dialog.question);
  if (!wanted) return;  // closed: no answer, nothing changes
  if (!*wanted) {
    parameters = {};
    Boxes().ShowInformation(dialog.offText);
    return;
  }
  parameters.Enabled = true;
  const auto low =
      Boxes().PromptText("Enter Low Range Value:", "Enter Range's Low Value...", TwoDigits(first));
  if (!low) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  if (!CheckHexEntry(low->toStdString(), 2)) {
    parameters = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  const auto high =
      Boxes().PromptText("Enter Hi Range Value:", "Enter Range's Hi Value...", secondDefault);
  if (!high) {
    Boxes().ShowInformation("Cancelled!");
    return;
  }
  const auto checked = check(low->toStdString(), high->toStdString());
  if (!checked) {
    parameters = {};
    Boxes().ShowInformation(kModeSettingsIncorrect);
    return;
  }
  parameters = *checked;
  Boxes().ShowInformation(dialog.onText);
}

}  // namespace

void TForm1::RadioButton1DblClick() {
  RandomByteRangeParameters& range = Unit1().Session.RandomByteRange;
  AskBytePair(
      range,
      {"Do you want to use random byte range, instead of random byte?",
       "Random byte mode enabled successfully", "Random byte range mode enabled successfully"},
      range.Low, "FF", &CheckRandomByteRange);
}

void TForm1::RadioButton3DblClick() {
  ByteSequenceParameters& sequence = Unit1().Session.ByteSequence;
  AskBytePair(sequence,
              {"Do you want to use custom byte sequence, instead of specified value?",
               "Specified value mode enabled successfully",
               "Custom byte sequence mode enabled successfully"},
              sequence.Start, TwoDigits(sequence.End), &CheckByteSequence);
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

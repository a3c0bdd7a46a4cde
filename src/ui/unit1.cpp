// The form's own handlers: the window as a whole and the run. The handlers of each group box's
// controls live beside this file (unit1_*.cpp), the making of the form in main_window_build.cpp.

#include "ui/unit1.h"

#include <QAbstractEventDispatcher>
#include <QMouseEvent>
#include <initializer_list>
#include <utility>

#include "engine/corruption_run.h"
#include "ui/handler_guard.h"
#include "ui/hex_field.h"
#include "ui/hidden_feature_tips.h"
#include "ui/long_work_progress.h"
#include "ui/modal_boxes.h"
#include "ui/numeric_field.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"
#include "ui/window_outward_operations.h"
#include "ui/work_dialog.h"

namespace glitchmill::ui {

TForm1* Form1 = nullptr;

Unit1State& Unit1() {
  static Unit1State state;
  return state;
}

namespace {

QString StateText(bool on) { return on ? "Enabled" : "Disabled"; }

// The mode of the first chosen radio button of `choices`; `otherwise` when none is chosen.
template <typename Mode>
Mode Chosen(std::initializer_list<std::pair<const QRadioButton*, Mode>> choices, Mode otherwise) {
  for (const auto& [button, mode] : choices) {
    if (button->isChecked()) return mode;
  }
  return otherwise;
}

}  // namespace

TForm1::TForm1() {
  Form1 = this;
  BuildControls();
  BindEvents();
  AddHiddenFeatureTips(*this);
  FormCreate();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // Group boxes keep their double-clicks, so only the window's own background gets here.
  event->accept();
  RunGuarded([this] { FormDblClick(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A search or hunt going on is cancelled first, and the window closes once its test runs have
  // ended; the gallery ends its work at once and closes, then the window.
  if (activeWork_ != nullptr && activeWork_->KeepsOwnerOpen()) {
    activeWork_->CancelAndCloseOwner();
    event->ignore();
    return;
  }
  // So is a run or list work: it stops at its next look-up, and closes the window then.
  if (LongWorkProgress* work = LongWorkProgress::Active()) {
    work->CancelAndCloseOwner();
    event->ignore();
    return;
  }
  // A closed window is not one that an operation hid: the timer and the idle handler must not
  // bring it back while the program ends.
  Timer1->stop();
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->disconnect(this);
  QWidget::closeEvent(event);
}

bool TForm1::ShowWorkDialog(WorkDialog& dialog) {
  activeWork_ = &dialog;
  dialog.exec();
  activeWork_ = nullptr;
  if (!dialog.OwnerCloseRequested()) return true;
  close();
  return false;
}

void TForm1::ShowToggle(const char* text, bool on) {
  Boxes().ShowInformation(QString(text) + StateText(on));
}

void TForm1::FormCreate() { Unit1().Session.Random.ReseedFromClock(); }

void TForm1::FormDblClick() {
  Boxes().ShowInformation(
      QString("Glitchmill 2.1\n"
              "Damages bytes of a file in controlled ways, to find out which bytes matter.\n"
              "Built with Qt %1.")
          .arg(qVersion()));
}

void TForm1::GroupBox1Click() { Unit1().Session.Random.ReseedFromClock(); }

void TForm1::Button13Click() { Unit1().Session.Random.ReseedFromClock(); }

CorruptionSettings TForm1::ReadCorruptionSettings() const {
  CorruptionSettings settings;
  settings.Count = SpinEdit1->value();
  settings.ValueMode = Chosen({{RadioButton2, ValueMode::WriteZeroes},
                               {RadioButton3, ValueMode::WriteSpecifiedValue},
                               {RadioButton10, ValueMode::IncreaseBy},
                               {RadioButton11, ValueMode::DecreaseBy}},
                              ValueMode::WriteRandom);
  settings.SpecifiedValue = static_cast<std::uint8_t>(SpinEdit2->value());
  settings.StepText = Edit16->text().toStdString();
  settings.AddressMode = Chosen({{RadioButton4, AddressMode::SingleAddress},
                                 {RadioButton5, AddressMode::RandomInRange},
                                 {RadioButton12, AddressMode::AllInRange}},
                                AddressMode::RandomAddresses);
  settings.SingleAddressText = Edit2->text().toStdString();
  settings.RangeStartText = Edit3->text().toStdString();
  settings.RangeEndText = Edit4->text().toStdString();
  settings.SearchCondition = Chosen(
      {{RadioButton7, SearchCondition::SpecifiedByte}, {RadioButton8, SearchCondition::ByteRange}},
      SearchCondition::AllBytes);
  settings.SearchByteText = Edit13->text().toStdString();
  settings.SearchLowText = Edit14->text().toStdString();
  settings.SearchHighText = Edit15->text().toStdString();
  settings.MakeLog = CheckBox1->isChecked();
  settings.AddCombos = CheckBox2->isChecked();
  settings.ClearCombos = CheckBox3->isChecked();
  settings.OverwriteSource = CheckBox4->isChecked();
  settings.HideWindow = CheckBox8->isChecked();
  settings.AutoRandomize = CheckBox7->isChecked();
  return settings;
}

CorruptionOptions TForm1::ReadCorruptionOptions() const {
  return {ReadCorruptionSettings(), Unit1().Session.RandomByteRange, Unit1().Session.ByteSequence};
}

void TForm1::Button2Click() {
  LongWorkProgress progress(this, "Corrupting", "iterations");
  WindowOutwardOperations outward(*this, &progress);
  CorruptionRun(ReadCorruptionSettings(), Unit1().Session, outward);
}

void TForm1::Action1Execute() {
  if (Timer1->isActive()) {
    Timer1->stop();
  } else {
    Timer1->start();
  }
  ShowToggle("Synchronized Combo Scrolling is Now: ", Timer1->isActive());
}

void TForm1::Action2Execute() {
  Unit1().InputAutoSwitch = !Unit1().InputAutoSwitch;
  ShowToggle("Combo Input Field Auto-Switch is Now: ", Unit1().InputAutoSwitch);
}

void TForm1::Action3Execute() {
  SessionState& session = Unit1().Session;
  session.FixedTargetName = !session.FixedTargetName;
  ShowToggle("Fixed Name For Corrupted File is Now: ", session.FixedTargetName);
  if (!session.TargetPath.empty() && !Edit1->text().isEmpty())
    DeriveTargetIntoEdit5(OverwriteStep::Included);
}

void TForm1::Action4Execute() {
  SessionState& session = Unit1().Session;
  session.RandomizeTargetEveryRun = !session.RandomizeTargetEveryRun;
  ShowToggle("Randomize Corrupted FileName Every Corruption: ", session.RandomizeTargetEveryRun);
}

}  // namespace glitchmill::ui

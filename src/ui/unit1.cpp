#include "ui/unit1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <map>
#include <vector>

#include "common/failure.h"
#include "engine/corruption_run.h"
#include "hex/hex_text.h"
#include "ui/app_icon.h"
#include "ui/application_texts.h"
#include "ui/combination_table_model.h"
#include "ui/control_events.h"
#include "ui/handler_guard.h"
#include "ui/hidden_feature_tips.h"
#include "ui/hex_field.h"
#include "ui/main_window_layout.h"
#include "ui/modal_boxes.h"
#include "ui/numeric_field.h"
#include "ui/selection_list_view.h"
#include "ui/shortcut_filter.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"
#include "ui/window_outward_operations.h"

namespace glitchmill::ui {

TForm1* Form1 = nullptr;

Unit1State& Unit1() {
  static Unit1State state;
  return state;
}

namespace {

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

QFont WindowFont(int pixels) {
  QFont font;
  // Tahoma where the system has it, else the closest sans-serif fonts by width.
  font.setFamilies({"Tahoma", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

QPalette WindowPalette() {
  QPalette palette;
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
    palette.setColor(role, Qt::black);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, kYellow);
  }
  palette.setColor(QPalette::Button, QColor(48, 48, 48));
  return palette;
}

QString StateText(bool on) { return on ? "Enabled" : "Disabled"; }

}  // namespace

TForm1::TForm1() {
  Form1 = this;
  setObjectName("Form1");
  setWindowTitle(kWindowCaption);
  setWindowIcon(GlitchmillIcon());
  setFixedSize(677, 541);
  setAutoFillBackground(true);
  setPalette(WindowPalette());
  setFont(WindowFont(11));
  BuildControls();
  BindEvents();
  AddHiddenFeatureTips(*this);
  FormCreate();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

template <typename T>
T* TForm1::Control(const char* name) const {
  T* control = findChild<T*>(name);
  Q_ASSERT(control != nullptr);
  return control;
}

void TForm1::BuildControls() {
  std::map<std::string, QWidget*> groups;
  std::vector<std::pair<int, QWidget*>> groupOrder;
  std::map<std::string, std::vector<std::pair<int, QWidget*>>> orderInGroup;
  for (const ControlSpec& control : MainWindowControls()) {
    QWidget* parent = control.group != nullptr ? groups.at(control.group) : this;
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::GroupBox:
        widget = new SurfaceGroupBox(control.caption, parent);
        groups[control.name] = widget;
        break;
      case ControlKind::Label:
      case ControlKind::BigLabel: {
        auto* label = new DoubleClickLabel(control.caption, parent);
        if (control.kind == ControlKind::BigLabel) label->setFont(WindowFont(27));
        widget = label;
        break;
      }
      case ControlKind::TextField:
        widget = new TextField(parent);
        static_cast<TextField*>(widget)->setText(control.caption);
        break;
      case ControlKind::HexField:
        widget = new HexField(control.digits, parent);
        static_cast<HexField*>(widget)->setText(control.caption);
        break;
      case ControlKind::Button:
        widget = new QPushButton(control.caption, parent);
        break;
      case ControlKind::CheckBox:
        widget = new QCheckBox(control.caption, parent);
        static_cast<QCheckBox*>(widget)->setChecked(control.on);
        break;
      case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(control.caption, parent);
        // As on Windows, only the chosen button of a choice is a keyboard stop; arrows move
        // within the choice, and a click still focuses any of them.
        connect(radio, &QRadioButton::toggled, radio,
                [radio](bool on) { radio->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
        radio->setChecked(control.on);
        radio->setFocusPolicy(control.on ? Qt::StrongFocus : Qt::ClickFocus);
        widget = radio;
        break;
      }
      case ControlKind::NumericField:
        widget = new NumericField(1, 999999999, parent);
        break;
      case ControlKind::List: {
        auto* list = new SelectionListView(parent);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setUniformItemSizes(true);
        widget = list;
        break;
      }
    }
    widget->setObjectName(control.name);
    widget->setGeometry(control.left, control.top, control.width, control.height);
    if (control.accessibleName != nullptr) widget->setAccessibleName(control.accessibleName);
    if (control.group == nullptr) {
      groupOrder.emplace_back(control.tab, widget);
    } else if (control.tab >= 0) {
      orderInGroup[control.group].emplace_back(control.tab, widget);
    }
  }

  // Keyboard order: the groups in turn, and within each group its controls in turn.
  std::sort(groupOrder.begin(), groupOrder.end());
  QWidget* previous = nullptr;
  for (const auto& [groupTab, group] : groupOrder) {
    auto& members = orderInGroup[group->objectName().toStdString()];
    std::sort(members.begin(), members.end());
    for (const auto& [tab, widget] : members) {
      if (previous != nullptr) setTabOrder(previous, widget);
      previous = widget;
    }
  }

  GroupBox1 = Control<SurfaceGroupBox>("GroupBox1");
  Edit1 = Control<TextField>("Edit1");
  Edit5 = Control<TextField>("Edit5");
  Edit9 = Control<TextField>("Edit9");
  Edit10 = Control<TextField>("Edit10");
  Edit11 = Control<TextField>("Edit11");
  Edit2 = Control<HexField>("Edit2");
  Edit3 = Control<HexField>("Edit3");
  Edit4 = Control<HexField>("Edit4");
  Edit6 = Control<HexField>("Edit6");
  Edit7 = Control<HexField>("Edit7");
  Edit8 = Control<HexField>("Edit8");
  Edit12 = Control<HexField>("Edit12");
  Edit13 = Control<HexField>("Edit13");
  Edit14 = Control<HexField>("Edit14");
  Edit15 = Control<HexField>("Edit15");
  Edit16 = Control<HexField>("Edit16");
  SpinEdit1 = Control<NumericField>("SpinEdit1");
  Button1 = Control<QPushButton>("Button1");
  Button2 = Control<QPushButton>("Button2");
  Button3 = Control<QPushButton>("Button3");
  Button4 = Control<QPushButton>("Button4");
  Button20 = Control<QPushButton>("Button20");
  Button21 = Control<QPushButton>("Button21");
  Button13 = Control<QPushButton>("Button13");
  Button22 = Control<QPushButton>("Button22");
  Button23 = Control<QPushButton>("Button23");
  CheckBox1 = Control<QCheckBox>("CheckBox1");
  CheckBox2 = Control<QCheckBox>("CheckBox2");
  CheckBox3 = Control<QCheckBox>("CheckBox3");
  CheckBox4 = Control<QCheckBox>("CheckBox4");
  CheckBox6 = Control<QCheckBox>("CheckBox6");
  CheckBox7 = Control<QCheckBox>("CheckBox7");
  CheckBox8 = Control<QCheckBox>("CheckBox8");
  RadioButton1 = Control<QRadioButton>("RadioButton1");
  RadioButton2 = Control<QRadioButton>("RadioButton2");
  RadioButton3 = Control<QRadioButton>("RadioButton3");
  RadioButton4 = Control<QRadioButton>("RadioButton4");
  RadioButton5 = Control<QRadioButton>("RadioButton5");
  RadioButton6 = Control<QRadioButton>("RadioButton6");
  RadioButton7 = Control<QRadioButton>("RadioButton7");
  RadioButton8 = Control<QRadioButton>("RadioButton8");
  RadioButton9 = Control<QRadioButton>("RadioButton9");
  RadioButton10 = Control<QRadioButton>("RadioButton10");
  RadioButton11 = Control<QRadioButton>("RadioButton11");
  RadioButton12 = Control<QRadioButton>("RadioButton12");
  Label5 = Control<DoubleClickLabel>("Label5");
  ListBox1 = Control<SelectionListView>("ListBox1");
  ListBox2 = Control<SelectionListView>("ListBox2");
  ListBox3 = Control<SelectionListView>("ListBox3");

  // Captions of the fields that have one, for assistive technology.
  Control<QLabel>("Label2")->setBuddy(Edit1);
  Control<QLabel>("Label1")->setBuddy(SpinEdit1);
  Control<QLabel>("Label4")->setBuddy(Edit5);
  Control<QLabel>("Label6")->setBuddy(Edit9);

  SpinEdit1->setValue(1);
  // Holds Edit12's value for the run; never shown.
  SpinEdit2 = new NumericField(0, 255, this);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setValue(255);
  SpinEdit2->hide();

  Combos = new CombinationTableModel(Unit1().Combos, this);
  int column = 0;
  for (SelectionListView* list : {ListBox1, ListBox2, ListBox3}) {
    list->setModel(Combos);
    list->setModelColumn(column++);
    list->setSelectionModel(Combos->Selection());
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  }
  // As on Windows, Enter presses the button that has the focus.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);

  Edit1->setReadOnly(true);
  Edit9->setReadOnly(true);
  Edit10->setAlignment(Qt::AlignRight);
  PaintPath(Edit1, false);
  PaintPath(Edit5, false);

  OpenDialog1.Title = "Select File To Corrupt...";
  OpenDialog1.Filters = {AnyFilesFilter("Any File")};
  SaveDialog1.Title = "Select file to save combos in...";
  SaveDialog1.Filters = {"Combo Files (*.cmb)", AnyFilesFilter("Any Files")};
  OpenDialog3.Title = "Select combo file...";
  OpenDialog3.Filters = SaveDialog1.Filters;
  OpenDialog2.Title = "Select File To Execute...";
  OpenDialog2.Filters = {"Executables (*.exe)", AnyFilesFilter("Any Files")};

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
}

void TForm1::BindEvents() {
  connect(GroupBox1, &SurfaceGroupBox::surfaceClicked, this, Guard(this, &TForm1::GroupBox1Click));
  connect(Button1, &QPushButton::clicked, this, Guard(this, &TForm1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, Guard(this, &TForm1::Button2Click));
  connect(Button3, &QPushButton::clicked, this, Guard(this, &TForm1::Button3Click));
  connect(Button4, &QPushButton::clicked, this, Guard(this, &TForm1::Button4Click));
  connect(Button20, &QPushButton::clicked, this, Guard(this, &TForm1::Button20Click));
  connect(Button21, &QPushButton::clicked, this, Guard(this, &TForm1::Button12Click));
  connect(Edit1, &TextField::doubleClicked, this, Guard(this, &TForm1::Edit1DblClick));
  connect(Edit5, &TextField::doubleClicked, this, Guard(this, &TForm1::Edit5DblClick));
  connect(Control<QPushButton>("Button5"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button5Click));
  connect(Control<QPushButton>("Button6"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button6Click));
  connect(Control<QPushButton>("Button7"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button7Click));
  connect(Control<QPushButton>("Button14"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button14Click));
  connect(Control<QPushButton>("Button15"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button15Click));
  connect(ListBox1, &SelectionListView::userSelectionChanged, this,
          Guard(this, &TForm1::ListBox1Click));
  connect(ListBox2, &SelectionListView::userSelectionChanged, this,
          Guard(this, &TForm1::ListBox2Click));
  connect(ListBox3, &SelectionListView::userSelectionChanged, this,
          Guard(this, &TForm1::ListBox3Click));
  connect(Control<QPushButton>("Button8"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button8Click));
  connect(Control<QPushButton>("Button9"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button9Click));
  connect(Control<QPushButton>("Button16"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button16Click));
  connect(Control<QPushButton>("Button17"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button17Click));
  connect(Control<QPushButton>("Button18"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button18Click));
  connect(Control<QPushButton>("Button19"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button19Click));
  connect(Control<QPushButton>("Button10"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button10Click));
  connect(Control<QPushButton>("Button11"), &QPushButton::clicked, this,
          Guard(this, &TForm1::Button11Click));
  connect(Edit9, &TextField::doubleClicked, this, Guard(this, &TForm1::Edit9DblClick));
  connect(Control<DoubleClickLabel>("Label6"), &DoubleClickLabel::doubleClicked, this,
          Guard(this, &TForm1::Label6DblClick));
  connect(Control<DoubleClickLabel>("Label3"), &DoubleClickLabel::doubleClicked, this,
          Guard(this, &TForm1::Label3DblClick));
  OnDoubleClick(RadioButton1, Guard(this, &TForm1::RadioButton1DblClick));
  OnDoubleClick(RadioButton3, Guard(this, &TForm1::RadioButton3DblClick));
  OnDoubleClick(RadioButton5, Guard(this, &TForm1::RadioButton5DblClick));
  OnDoubleClick(RadioButton12, Guard(this, &TForm1::RadioButton12DblClick));
  OnDoubleClick(ListBox1->viewport(), Guard(this, &TForm1::ListBox1DblClick));
  OnDoubleClick(ListBox2->viewport(), Guard(this, &TForm1::ListBox2DblClick));
  OnDoubleClick(ListBox3->viewport(), Guard(this, &TForm1::ListBox3DblClick));
  connect(Edit6, &QLineEdit::textChanged, this, Guard(this, &TForm1::Edit6Change));
  connect(Edit7, &QLineEdit::textChanged, this, Guard(this, &TForm1::Edit7Change));
  connect(Edit8, &QLineEdit::textChanged, this, Guard(this, &TForm1::Edit8Change));
  connect(Timer1, &QTimer::timeout, this, Guard(this, &TForm1::Timer1Timer));
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            Guard(this, &TForm1::ApplicationEvents1Idle));
  }
  OnCheckBoxClick(CheckBox4, Guard(this, &TForm1::CheckBox4Click));
  OnCheckBoxClick(CheckBox6, Guard(this, &TForm1::CheckBox6Click));
  connect(Button13, &QPushButton::clicked, this, Guard(this, &TForm1::Button13Click));
  connect(Button22, &QPushButton::clicked, this, Guard(this, &TForm1::Button22Click));
  connect(Button23, &QPushButton::clicked, this, Guard(this, &TForm1::Button23Click));
  connect(Edit12, &QLineEdit::textChanged, this, Guard(this, &TForm1::Edit12Change));
  OnDoubleClick(RadioButton10, Guard(this, &TForm1::RadioButton10DblClick));
  OnDoubleClick(RadioButton11, Guard(this, &TForm1::RadioButton11DblClick));

  Action1 = AddAction("Action1", QKeySequence("Ctrl+S"), &TForm1::Action1Execute);
  Action2 = AddAction("Action2", QKeySequence("Ctrl+F"), &TForm1::Action2Execute);
  Action3 = AddAction("Action3", QKeySequence("Ctrl+N"), &TForm1::Action3Execute);
  Action4 = AddAction("Action4", QKeySequence("Ctrl+A"), &TForm1::Action4Execute);
  qApp->installEventFilter(new ShortcutFilter(
      {Action1->shortcut(), Action2->shortcut(), Action3->shortcut(), Action4->shortcut()}, this));
}

QAction* TForm1::AddAction(const char* name, const QKeySequence& shortcut,
                           void (TForm1::*handler)()) {
  auto* action = new QAction(this);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, Guard(this, handler));
  addAction(action);
  return action;
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // Group boxes keep their double-clicks, so only the window's own background gets here.
  event->accept();
  RunGuarded([this] { FormDblClick(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A closed window is not one that an operation hid: the timer and the idle handler must not
  // bring it back while the program ends.
  Timer1->stop();
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->disconnect(this);
  QWidget::closeEvent(event);
}

void TForm1::PaintPath(QWidget* field, bool completed) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Text, completed ? kYellow : kRed);
  field->setPalette(palette);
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
  if (RadioButton2->isChecked()) {
    settings.ValueMode = ValueMode::WriteZeroes;
  } else if (RadioButton3->isChecked()) {
    settings.ValueMode = ValueMode::WriteSpecifiedValue;
  } else if (RadioButton10->isChecked()) {
    settings.ValueMode = ValueMode::IncreaseBy;
  } else if (RadioButton11->isChecked()) {
    settings.ValueMode = ValueMode::DecreaseBy;
  } else {
    settings.ValueMode = ValueMode::WriteRandom;
  }
  settings.SpecifiedValue = static_cast<std::uint8_t>(SpinEdit2->value());
  settings.StepText = Edit16->text().toStdString();
  if (RadioButton4->isChecked()) {
    settings.AddressMode = AddressMode::SingleAddress;
  } else if (RadioButton5->isChecked()) {
    settings.AddressMode = AddressMode::RandomInRange;
  } else if (RadioButton12->isChecked()) {
    settings.AddressMode = AddressMode::AllInRange;
  } else {
    settings.AddressMode = AddressMode::RandomAddresses;
  }
  settings.SingleAddressText = Edit2->text().toStdString();
  settings.RangeStartText = Edit3->text().toStdString();
  settings.RangeEndText = Edit4->text().toStdString();
  if (RadioButton7->isChecked()) {
    settings.SearchCondition = SearchCondition::SpecifiedByte;
  } else if (RadioButton8->isChecked()) {
    settings.SearchCondition = SearchCondition::ByteRange;
  } else {
    settings.SearchCondition = SearchCondition::AllBytes;
  }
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

void TForm1::Button2Click() {
  WindowOutwardOperations outward(*this);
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
  if (!session.TargetPath.empty() && !Edit1->text().isEmpty()) DeriveTargetIntoEdit5(true);
}

void TForm1::Action4Execute() {
  SessionState& session = Unit1().Session;
  session.RandomizeTargetEveryRun = !session.RandomizeTargetEveryRun;
  ShowToggle("Randomize Corrupted FileName Every Corruption: ", session.RandomizeTargetEveryRun);
}

}  // namespace glitchmill::ui

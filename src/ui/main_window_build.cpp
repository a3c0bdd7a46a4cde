// The window made from the layout's tables: its look, its controls in their places and keyboard
// order, and every event bound to its handler.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPalette>
#include <QShortcut>
#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/corruption_settings.h"
#include "ui/app_icon.h"
#include "ui/application_texts.h"
#include "ui/combination_table_model.h"
#include "ui/control_events.h"
#include "ui/handler_guard.h"
#include "ui/hex_field.h"
#include "ui/main_window_layout.h"
#include "ui/numeric_field.h"
#include "ui/shortcut_filter.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"
#include "ui/unit1.h"

namespace glitchmill::ui {
namespace {

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
constexpr int kWindowFontPixels = 11;

QFont WindowFont(int pixels) {
  QFont font;
  // Tahoma where the system has it, else the closest sans-serif fonts by width.
  font.setFamilies({"Tahoma", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  // Glyphs as wide as the font designs them, where full hinting would widen them: the captions
  // were sized for Tahoma's own widths (on Windows this also takes DirectWrite over GDI).
  font.setHintingPreference(QFont::PreferVerticalHinting);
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

// A new control of the field's type, as the layout describes it.
template <typename Control>
Control* NewControl(const ControlSpec& row, QWidget* parent) {
  if constexpr (std::is_same_v<Control, SurfaceGroupBox>) {
    return new SurfaceGroupBox(row.caption, parent);
  } else if constexpr (std::is_same_v<Control, DoubleClickLabel>) {
    auto* label = new DoubleClickLabel(row.caption, parent);
    if (row.fontPixels != 0) label->setFont(WindowFont(row.fontPixels));
    return label;
  } else if constexpr (std::is_same_v<Control, HexField>) {
    auto* field = new HexField(row.digits, parent);
    field->setText(row.caption);
    return field;
  } else if constexpr (std::is_same_v<Control, TextField>) {
    auto* field = new TextField(parent);
    field->setText(row.caption);
    return field;
  } else if constexpr (std::is_same_v<Control, QPushButton>) {
    return new QPushButton(row.caption, parent);
  } else if constexpr (std::is_same_v<Control, QCheckBox>) {
    auto* box = new SurfaceCheckBox(row.caption, parent);
    box->setChecked(row.on);
    return box;
  } else if constexpr (std::is_same_v<Control, QRadioButton>) {
    auto* radio = new QRadioButton(row.caption, parent);
    // As on Windows, only the chosen button of a choice is a keyboard stop; arrows move within
    // the choice, and a click still focuses any of them.
    QObject::connect(radio, &QRadioButton::toggled, radio, [radio](bool on) {
      radio->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    });
    radio->setChecked(row.on);
    radio->setFocusPolicy(row.on ? Qt::StrongFocus : Qt::ClickFocus);
    return radio;
  } else if constexpr (std::is_same_v<Control, NumericField>) {
    // The one numeric field of the layout is the run's count.
    auto* field = new NumericField(kLowestRunCount, kHighestRunCount, parent);
    field->setValue(QString(row.caption).toInt());
    return field;
  } else {
    static_assert(std::is_same_v<Control, UniformRowView>);
    auto* list = new UniformRowView(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
  }
}

}  // namespace

void TForm1::PaintPath(QWidget* field, bool completed) {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Text, completed ? kYellow : kRed);
  field->setPalette(palette);
}

namespace {

// Controls in keyboard order: the groups in turn, and within each group its controls in turn.
using TabOrder = std::vector<std::pair<int, QWidget*>>;

void SetKeyboardOrder(TabOrder groupOrder, std::map<std::string, TabOrder> orderInGroup) {
  std::sort(groupOrder.begin(), groupOrder.end());
  QWidget* previous = nullptr;
  for (const auto& [groupTab, group] : groupOrder) {
    auto& members = orderInGroup[group->objectName().toStdString()];
    std::sort(members.begin(), members.end());
    for (const auto& [tab, widget] : members) {
      if (previous != nullptr) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
  }
}

}  // namespace

void TForm1::BuildControls() {
  setObjectName("Form1");
  setWindowTitle(kWindowCaption);
  setWindowIcon(GlitchmillIcon());
  setFixedSize(677, 541);
  setAutoFillBackground(true);
  setPalette(WindowPalette());
  setFont(WindowFont(kWindowFontPixels));

  MakeControlsFromTable();
  // Captions of the fields that have one, for assistive technology.
  Label2->setBuddy(Edit1);
  Label1->setBuddy(SpinEdit1);
  Label4->setBuddy(Edit5);
  Label6->setBuddy(Edit9);

  SpinEdit2 = new NumericField(0, 255, this);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setValue(255);
  SpinEdit2->hide();

  WireCombinationLists();
  // "Corrupted File Testing" and "Corrupt File" have a context menu each.
  AddGroupMenu(GroupBox4, Button11, &TForm1::ShowTestingMenu);
  AddGroupMenu(GroupBox1, Button2, &TForm1::ShowCorruptMenu);
  // As on Windows, Enter presses the button that has the focus.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);

  Edit1->setReadOnly(true);
  Edit9->setReadOnly(true);
  Edit10->setAlignment(Qt::AlignRight);
  PaintPath(Edit1, false);
  PaintPath(Edit5, false);

  SetUpFileDialogs();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  MakeShortcuts();
}

void TForm1::MakeControlsFromTable() {
  std::map<std::string, QWidget*> groups;
  TabOrder groupOrder;
  std::map<std::string, TabOrder> orderInGroup;
  for (const ControlSpec& control : MainWindowControls()) {
    QWidget* parent = control.group != nullptr ? groups.at(control.group) : this;
    QWidget* widget = std::visit(
        [&](auto field) -> QWidget* {
          using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*field)>>;
          Control* made = NewControl<Control>(control, parent);
          this->*field = made;
          return made;
        },
        control.field);
    if (control.group == nullptr) groups[control.name] = widget;
    widget->setObjectName(control.name);
    widget->setGeometry(control.left, control.top, control.width, control.height);
    // A label is as wide as its caption at least, as a Windows label sizes itself to its text:
    // the system's Tahoma may be a pixel or two wider than the one the layout was made with.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
    if (control.accessibleName != nullptr) widget->setAccessibleName(control.accessibleName);
    if (control.group == nullptr) {
      groupOrder.emplace_back(control.tab, widget);
    } else if (control.tab >= 0) {
      orderInGroup[control.group].emplace_back(control.tab, widget);
    }
  }
  SetKeyboardOrder(std::move(groupOrder), std::move(orderInGroup));
}

// The three columns are views of one model with one selection; each opens the list's menu.
void TForm1::WireCombinationLists() {
  Combos = new CombinationTableModel(Unit1().Combos, this);
  int column = 0;
  for (UniformRowView* list : {ListBox1, ListBox2, ListBox3}) {
    list->setModel(Combos);
    list->setModelColumn(column++);
    list->setSelectionModel(Combos->Selection());
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A right click on a selected row keeps the selection; the menu adds nothing to the layout.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](QPoint position) { ShowCombinationMenu(list, position); });
    // Shift+F10 opens it too, at the current row, as the Menu key does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), list, nullptr, nullptr,
                                  Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this, list] {
      const QModelIndex current = list->currentIndex();
      ShowCombinationMenu(list,
                          current.isValid() ? list->visualRect(current).center() : QPoint(0, 0));
    });
  }
}

void TForm1::SetUpFileDialogs() {
  OpenDialog1.Title = "Select File To Corrupt...";
  OpenDialog1.Filters = {AnyFilesFilter("Any File")};
  SaveDialog1.Title = "Select file to save combos in...";
  SaveDialog1.Filters = {"Combo Files (*.cmb)", AnyFilesFilter("Any Files")};
  OpenDialog3.Title = "Select combo file...";
  OpenDialog3.Filters = SaveDialog1.Filters;
  OpenDialog2.Title = "Select File To Execute...";
  OpenDialog2.Filters = {ProgramsFilter("Executables"), AnyFilesFilter("Any Files")};
  OpenDialog2.ProgramsFilterIndex = 0;
  PatchDialog.Title = "Select file to save the patch in...";
  PatchDialog.Filters = {"BPS patches (*.bps)", "IPS patches (*.ips)"};
  PatchOpenDialog.Title = "Select patch...";
  PatchOpenDialog.Filters = {"Patches (*.ips *.bps)", AnyFilesFilter("Any Files")};
}

void TForm1::MakeShortcuts() {
  QList<QKeySequence> shortcuts;
  for (const ActionSpec& row : MainWindowActions()) {
    auto* action = new QAction(this);
    action->setObjectName(row.name);
    action->setShortcut(QKeySequence(row.shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    this->*row.field = action;
    shortcuts << action->shortcut();
  }
  qApp->installEventFilter(new ShortcutFilter(shortcuts, this));
}

void TForm1::BindEvents() {
  for (const EventSpec& event : MainWindowEvents()) {
    const auto handler = Guard(this, event.handler);
    if (event.event == ControlEvent::Idle) {
      if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, handler);
      }
      continue;
    }
    QObject* control = findChild<QObject*>(event.control);
    Q_ASSERT(control != nullptr);
    switch (event.event) {
      case ControlEvent::Click:
        connect(qobject_cast<QAbstractButton*>(control), &QAbstractButton::clicked, this, handler);
        break;
      case ControlEvent::SurfaceClick:
        connect(qobject_cast<SurfaceGroupBox*>(control), &SurfaceGroupBox::surfaceClicked, this,
                handler);
        break;
      case ControlEvent::DoubleClick:
        if (auto* field = qobject_cast<TextField*>(control)) {
          connect(field, &TextField::doubleClicked, this, handler);
        } else if (auto* label = qobject_cast<DoubleClickLabel*>(control)) {
          connect(label, &DoubleClickLabel::doubleClicked, this, handler);
        } else if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
          OnDoubleClick(list->viewport(), handler);
        } else {
          OnDoubleClick(qobject_cast<QWidget*>(control), handler);
        }
        break;
      case ControlEvent::Change:
        connect(qobject_cast<QLineEdit*>(control), &QLineEdit::textChanged, this, handler);
        break;
      case ControlEvent::Toggle:
        OnCheckBoxClick(qobject_cast<QCheckBox*>(control), handler);
        break;
      case ControlEvent::Timer:
        connect(qobject_cast<QTimer*>(control), &QTimer::timeout, this, handler);
        break;
      case ControlEvent::Shortcut:
        connect(qobject_cast<QAction*>(control), &QAction::triggered, this, handler);
        break;
      case ControlEvent::Idle:
        break;
    }
  }
}

void TForm1::AddGroupMenu(QWidget* group, QPushButton* button,
                          void (TForm1::*show)(QWidget*, QPoint)) {
  // On the group and on its button; on the button, which takes the focus, Shift+F10 opens it
  // too, as the Menu key does.
  for (QWidget* widget : {group, static_cast<QWidget*>(button)}) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget, show](QPoint position) { (this->*show)(widget, position); });
  }
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), button, nullptr, nullptr,
                                Qt::WidgetShortcut);
  connect(menuKey, &QShortcut::activated, this,
          [this, button, show] { (this->*show)(button, button->rect().center()); });
}

}  // namespace glitchmill::ui

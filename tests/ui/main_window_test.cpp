#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionGroupBox>
#include <map>

#include "ui/handler_guard.h"
#include "ui/hex_field.h"
#include "ui/hidden_feature_tips.h"
#include "ui/main_window_layout.h"
#include "ui/numeric_field.h"
#include "ui/surface_widgets.h"
#include "ui/text_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using testing::WindowTest;

QString TextOf(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return spin->text();
  return {};
}

TEST_F(WindowTest, EveryControlStartsWhereAndAsTheLayoutSays) {
  EXPECT_EQ(form->windowTitle(), "ZEMU Glitchmill32 v2.1 Advanced Edition");
  EXPECT_EQ(form->size(), QSize(677, 541));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowIcon().isNull());
  for (const ControlSpec& control : MainWindowControls()) {
    SCOPED_TRACE(control.name);
    auto* widget = form->findChild<QWidget*>(control.name);
    ASSERT_NE(widget, nullptr);
    const QRect laidOut(control.left, control.top, control.width, control.height);
    if (qobject_cast<QLabel*>(widget) != nullptr) {
      // A label grows to its caption, never shrinks.
      EXPECT_EQ(widget->pos(), laidOut.topLeft());
      EXPECT_EQ(widget->height(), laidOut.height());
      EXPECT_GE(widget->width(), laidOut.width());
      EXPECT_LE(widget->width(), laidOut.width() + 8);
    } else {
      EXPECT_EQ(widget->geometry(), laidOut);
    }
    EXPECT_EQ(widget->parentWidget()->objectName(), control.group ? control.group : "Form1");
    EXPECT_EQ(TextOf(widget), control.caption);
    if (auto* box = qobject_cast<QAbstractButton*>(widget); box && box->isCheckable()) {
      EXPECT_EQ(box->isChecked(), control.on);
    }
    if (control.accessibleName != nullptr) {
      EXPECT_EQ(widget->accessibleName(), control.accessibleName);
    }
  }
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_TRUE(form->Edit9->isReadOnly());
  EXPECT_FALSE(form->Edit5->isReadOnly());
  EXPECT_EQ(form->Edit10->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(form->Edit1->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(form->Edit5->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(form->SpinEdit1->value(), 1);
  EXPECT_EQ(form->SpinEdit1->minimum(), 1);
  EXPECT_EQ(form->SpinEdit1->maximum(), 999999999);
  EXPECT_EQ(form->SpinEdit2->value(), 255);
  EXPECT_FALSE(form->SpinEdit2->isVisible());
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 100);
  EXPECT_FALSE(Unit1().InputAutoSwitch);
  EXPECT_FALSE(Unit1().Session.FixedTargetName);
  EXPECT_FALSE(Unit1().Session.RandomizeTargetEveryRun);
}

TEST_F(WindowTest, TabVisitsTheGroupsAndTheirControlsInOrder) {
  std::map<int, std::vector<std::pair<int, QString>>> byGroup;
  std::map<QString, int> groupTab;
  for (const ControlSpec& control : MainWindowControls()) {
    if (control.group == nullptr) groupTab[control.name] = control.tab;
  }
  for (const ControlSpec& control : MainWindowControls()) {
    // Of a choice of radio buttons, only the chosen one is a stop (arrows move within it).
    if (std::holds_alternative<QRadioButton * TForm1::*>(control.field) && !control.on) continue;
    if (control.group != nullptr && control.tab >= 0) {
      byGroup[groupTab[control.group]].emplace_back(control.tab, control.name);
    }
  }
  QStringList expected;
  for (auto& [group, members] : byGroup) {
    std::sort(members.begin(), members.end());
    for (const auto& [tab, name] : members) expected << name;
  }
  Focus(form->Edit1);
  QStringList visited{QApplication::focusWidget()->objectName()};
  for (int i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // A spin box's focus lands on its inner line edit.
    if (qobject_cast<QSpinBox*>(focused->parentWidget())) focused = focused->parentWidget();
    visited << focused->objectName();
  }
  EXPECT_EQ(visited.join(" "), expected.join(" "));
}

TEST_F(WindowTest, TheAboutBoxAnswersOnlyTheWindowsOwnBackground) {
  DoubleClick(form->findChild<QWidget*>("GroupBox2"), {300, 8});
  EXPECT_TRUE(boxes.shown.isEmpty());
  DoubleClick(form.get(), {338, 200});
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].startsWith("info: Glitchmill 2.1\n"));
  EXPECT_TRUE(boxes.shown[0].contains(qVersion()));
}

TEST_F(WindowTest, RandomizeAndTheSurfaceOfCorruptFileReseed) {
  auto drawAfter = [&](const std::function<void()>& action) {
    Unit1().Session.Random.Seed(1);
    action();
    return Unit1().Session.Random.Below(UINT32_MAX);
  };
  const auto unchanged = drawAfter([] {});
  EXPECT_NE(drawAfter([&] { QTest::mouseClick(form->Button13, Qt::LeftButton); }), unchanged);
  const QPoint surface(320, 110);
  ASSERT_EQ(form->GroupBox1->childAt(surface), nullptr);
  EXPECT_NE(drawAfter([&] { QTest::mouseClick(form->GroupBox1, Qt::LeftButton, {}, surface); }),
            unchanged);
  // A click on a control of the group is that control's own.
  EXPECT_EQ(drawAfter([&] { QTest::mouseClick(form->CheckBox1, Qt::LeftButton); }), unchanged);
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(WindowTest, AClickAnywhereInACheckBoxTicksItAndNeverReachesTheGroup) {
  for (QCheckBox* box : {form->CheckBox1, form->CheckBox5}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const bool before = box->isChecked();
    Unit1().Session.Random.Seed(1);
    const QPoint blank(box->width() - 2, box->height() / 2);  // right of the caption
    QTest::mouseClick(box, Qt::LeftButton, {}, blank);
    EXPECT_NE(box->isChecked(), before);
    RandomGenerator unchanged(1);
    EXPECT_EQ(Unit1().Session.Random.Below(UINT32_MAX), unchanged.Below(UINT32_MAX));
  }
}

// Every caption shows whole in the window's font: no digit of "File Length: 00000000" is cut.
TEST_F(WindowTest, EveryCaptionFitsItsControlInTheWindowsFont) {
  EXPECT_EQ(QFontInfo(form->font()).family(), "Tahoma");
  int checked = 0;
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    int natural = -1;
    QString caption;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      caption = label->text();
      natural = label->fontMetrics().horizontalAdvance(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
               button != nullptr && (qobject_cast<QCheckBox*>(widget) != nullptr ||
                                     qobject_cast<QRadioButton*>(widget) != nullptr)) {
      // The box or circle, the gap, the text.
      caption = button->text();
      const bool check = qobject_cast<QCheckBox*>(widget) != nullptr;
      const QStyle* style = button->style();
      natural = style->pixelMetric(check ? QStyle::PM_IndicatorWidth
                                         : QStyle::PM_ExclusiveIndicatorWidth) +
                style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing
                                         : QStyle::PM_RadioButtonLabelSpacing) +
                button->fontMetrics().horizontalAdvance(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      caption = group->title();
      QStyleOptionGroupBox option;
      option.initFrom(group);
      option.text = caption;
      option.subControls = QStyle::SC_GroupBoxLabel;
      const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, group);
      natural = label.x() + group->fontMetrics().horizontalAdvance(caption);
    }
    if (natural < 0 || caption.isEmpty()) continue;
    ++checked;
    EXPECT_LE(natural, widget->width())
        << widget->objectName().toStdString() << ": \"" << caption.toStdString() << "\"";
  }
  EXPECT_GT(checked, 30);
}

TEST_F(WindowTest, ShortcutsWinInsideAFocusedFieldAndAnnounceTheirState) {
  form->Edit5->setText("target.bin");
  Focus(form->Edit5);
  form->Edit5->setCursorPosition(3);
  QTest::keyClick(form->Edit5, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(Unit1().Session.RandomizeTargetEveryRun);
  EXPECT_EQ(form->Edit5->text(), "target.bin");
  EXPECT_FALSE(form->Edit5->hasSelectedText());
  EXPECT_EQ(form->Edit5->cursorPosition(), 3);

  Focus(form->Edit13);
  QTest::keyClick(form->Edit13, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(form->Timer1->isActive());
  QTest::keyClick(form->Edit13, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(form->Timer1->isActive());
  QTest::keyClick(form->Edit13, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(form->Edit13, Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(form->Edit13, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(boxes.shown,
            (QStringList{"info: Randomize Corrupted FileName Every Corruption: Enabled",
                         "info: Synchronized Combo Scrolling is Now: Enabled",
                         "info: Synchronized Combo Scrolling is Now: Disabled",
                         "info: Combo Input Field Auto-Switch is Now: Enabled",
                         "info: Fixed Name For Corrupted File is Now: Enabled",
                         "info: Fixed Name For Corrupted File is Now: Disabled"}));
  // No source yet: the fixed-name toggle derives nothing.
  EXPECT_TRUE(Unit1().Session.TargetPath.empty());
  EXPECT_EQ(form->Edit13->text(), "FF");
}

TEST_F(WindowTest, ControlsWithAHiddenActionNameItInTheirTips) {
  for (const HiddenFeatureTip& tip : HiddenFeatureTips()) {
    auto* control = form->findChild<QWidget*>(tip.ObjectName);
    ASSERT_NE(control, nullptr) << tip.ObjectName;
    EXPECT_EQ(control->toolTip(), tip.Tip);
  }
  // Every hex field clears on a double-click, and says so.
  for (auto* field : form->findChildren<HexField*>()) {
    EXPECT_TRUE(field->toolTip().startsWith("Double-click: clear"))
        << field->objectName().toStdString();
  }
  // Every shortcut is named by some tip.
  QString allTips;
  for (const HiddenFeatureTip& tip : HiddenFeatureTips()) allTips += tip.Tip;
  for (QAction* action : form->actions()) {
    EXPECT_TRUE(allTips.contains(action->shortcut().toString() + ":"))
        << action->shortcut().toString().toStdString();
  }
  EXPECT_EQ(form->actions().size(), 4);
}

TEST_F(WindowTest, FieldsSelectAllWhenTheProgramOrTheKeyboardGivesTheFocus) {
  form->Edit5->setText("some/path.bin");
  Focus(form->Edit5);
  EXPECT_EQ(form->Edit5->selectedText(), "some/path.bin");
  Focus(form->Edit3);
  QTest::keyClick(form->Edit3, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form->Edit2);
  EXPECT_EQ(form->Edit2->selectedText(), "00000000");
  QTest::mouseClick(form->Edit5, Qt::LeftButton, {}, {5, 5});
  EXPECT_FALSE(form->Edit5->hasSelectedText());
}

TEST_F(WindowTest, TheCountFieldReadsNonNumbersAsItsLowerBoundAndClampsOnExit) {
  struct Case {
    const char* typed;
    int value;
  };
  for (const Case& c :
       {Case{"abc", 1}, Case{"2000000000", 999999999}, Case{"0", 1}, Case{"42", 42}}) {
    SCOPED_TRACE(c.typed);
    Focus(form->SpinEdit1);
    auto* field = form->SpinEdit1->findChild<QLineEdit*>();
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    Focus(form->Edit2);
    EXPECT_EQ(form->SpinEdit1->value(), c.value);
  }
  form->SpinEdit1->setValue(0);
  EXPECT_EQ(form->SpinEdit1->value(), 1);
}

TEST(HandlerGuardTest, AddsAFullStopOnlyAfterCharactersAboveIt) {
  EXPECT_EQ(WithReportFullStop("Range formatted incorrectly"), "Range formatted incorrectly.");
  EXPECT_EQ(WithReportFullStop("Done."), "Done.");
  EXPECT_EQ(WithReportFullStop("Why?"), "Why?.");
  EXPECT_EQ(WithReportFullStop("ends with space "), "ends with space ");
  EXPECT_EQ(WithReportFullStop("quoted \"x\""), "quoted \"x\"");
  EXPECT_EQ(WithReportFullStop(""), "");
}

TEST_F(WindowTest, AFailureNoHandlerCatchesIsReportedAndTheProgramGoesOn) {
  form->Edit16->setText("zz");
  DoubleClick(form->RadioButton10);
  EXPECT_EQ(boxes.shown, QStringList{"failure: ''$zz'' is not a valid integer value."});
  EXPECT_EQ(form->Edit16->text(), "zz");
  EXPECT_TRUE(form->RadioButton10->isChecked());
  form->Edit16->setText("FF");
  DoubleClick(form->RadioButton10);
  EXPECT_EQ(form->Edit16->text(), "00");
}

}  // namespace
}  // namespace glitchmill::ui

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

#include "ui/hex_field.h"
#include "ui/numeric_field.h"
#include "window_fixture.h"

namespace glitchmill::ui {
namespace {

using testing::WindowTest;

TEST_F(WindowTest, HexFieldsTakeOnlyHexDigitsAndPadOnExit) {
  HexField* field = form->Edit13;
  Focus(field);
  QTest::keyClick(field, Qt::Key_Backspace);  // the text was selected on entry
  QTest::keyClicks(field, "g -c");
  EXPECT_EQ(field->text(), "c");
  Focus(form->Edit14);
  EXPECT_EQ(field->text(), "0c");

  // Typing stops at the field's digits; text the program sets is never cut.
  Focus(field);
  QTest::keyClicks(field, "123");
  EXPECT_EQ(field->text(), "12");
  field->setText("12345");
  EXPECT_EQ(field->text(), "12345");
  Focus(form->Edit14);
  EXPECT_EQ(field->text(), "12345");
}

TEST_F(WindowTest, EachPaddingStepIsAChangeOfItsOwn) {
  HexField* field = form->Edit8;
  Focus(field);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, "1");
  QSignalSpy changes(field, &QLineEdit::textChanged);
  Focus(form->Button2);
  EXPECT_EQ(field->text(), "00000001");
  EXPECT_EQ(changes.count(), 7);
}

// Chooses Paste in the field's context menu.
void PasteFromTheMenu(QLineEdit* field) {
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->objectName() == "edit-paste") action->trigger();
    }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(field, &event);
  // The window and the field get the focus back from the menu, as the window system gives it.
  field->window()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(field->window()));
  field->setFocus(Qt::PopupFocusReason);
}

TEST_F(WindowTest, ClipboardKeysDoNothingButTheMenusPasteIsCheckedOnExit) {
  HexField* field = form->Edit2;
  QApplication::clipboard()->setText(" 1");
  Focus(field);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "00000000");
  PasteFromTheMenu(field);
  EXPECT_EQ(field->text(), " 1");
  Focus(form->Edit3);
  EXPECT_EQ(field->text(), "00000000");
}

TEST_F(WindowTest, APasteIsCutToTheRoomTheDigitsLeave) {
  struct Case {
    HexField* field;
    QString before;  // all of it selected, or the caret after it
    bool selected;
    QString clipboard;
    QString after;
  };
  const Case cases[] = {
      {form->Edit6, "", false, "1FF", "1F"},   {form->Edit16, "", false, "123456789", "12"},
      {form->Edit16, "7", false, "123", "71"}, {form->Edit16, "77", true, "ABC", "AB"},
      {form->Edit16, "77", false, "1", "77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.field->objectName() + " " + c.before + " + " + c.clipboard).toStdString());
    Focus(c.field);
    c.field->setText(c.before);
    if (c.selected) {
      c.field->selectAll();
    } else {
      c.field->end(false);
    }
    QApplication::clipboard()->setText(c.clipboard);
    PasteFromTheMenu(c.field);
    EXPECT_EQ(c.field->text(), c.after);
  }
}

TEST_F(WindowTest, HexFieldsRefuseWhatTypingWouldRefuseFromEveryOtherWay) {
  HexField* field = form->Edit12;
  const int value = form->SpinEdit2->value();
  Focus(field);
  field->setCursorPosition(1);
  for (const QKeyCombination key :
       {Qt::ControlModifier | Qt::Key_K, Qt::ControlModifier | Qt::Key_U,
        Qt::ControlModifier | Qt::Key_Backspace, Qt::ControlModifier | Qt::Key_Delete}) {
    QTest::keyClick(field, key.key(), key.keyboardModifiers());
    EXPECT_EQ(field->text(), "FF") << key.toCombined();
  }
  EXPECT_EQ(form->SpinEdit2->value(), value);

  // An input method's text is filtered and limited like typing.
  HexField* empty = form->Edit13;
  Focus(empty);
  QTest::keyClick(empty, Qt::Key_Backspace);
  QInputMethodEvent composed;
  composed.setCommitString("g1 -2 3");
  QApplication::sendEvent(empty, &composed);
  EXPECT_EQ(empty->text(), "12");

  // Dropped text never gets in.
  QMimeData dragged;
  dragged.setText("AB");
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(empty, &drop);
  EXPECT_EQ(empty->text(), "12");
}

TEST_F(WindowTest, ADoubleClickEmptiesAFieldUntilItIsLeft) {
  DoubleClick(form->Edit12);
  EXPECT_EQ(form->Edit12->text(), "");
  EXPECT_EQ(form->SpinEdit2->value(), 0);
  EXPECT_TRUE(form->Edit12->hasFocus());
  Focus(form->Edit16);
  EXPECT_EQ(form->Edit12->text(), "00");
  EXPECT_EQ(form->SpinEdit2->value(), 0);
}

TEST_F(WindowTest, TheSpecifiedValueFollowsEveryTextOfEdit12) {
  DoubleClick(form->Edit12);
  QTest::keyClick(form->Edit12, Qt::Key_F);
  EXPECT_EQ(form->SpinEdit2->value(), 15);
  QTest::keyClick(form->Edit12, Qt::Key_E);
  EXPECT_EQ(form->SpinEdit2->value(), 254);
  form->Edit12->setText("1FF");
  EXPECT_EQ(form->SpinEdit2->value(), 255);
  form->Edit12->setText("x");
  EXPECT_EQ(form->SpinEdit2->value(), 0);
}

TEST_F(WindowTest, DoubleClicksOnIncreaseAndDecreaseStepEdit16AndChooseTheMode) {
  struct Case {
    const char* before;
    bool increase;
    const char* after;
  };
  for (const Case& c : {Case{"FF", true, "00"}, Case{"00", false, "FF"}, Case{"0a", true, "0B"},
                        Case{"10", false, "0F"}}) {
    SCOPED_TRACE(c.before);
    form->Edit16->setText(c.before);
    QRadioButton* button = c.increase ? form->RadioButton10 : form->RadioButton11;
    DoubleClick(button);
    EXPECT_EQ(form->Edit16->text(), c.after);
    EXPECT_TRUE(button->isChecked());
  }
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(WindowTest, HexToDecShowsTheValueOnlyForGoodInput) {
  struct Case {
    const char* input;
    const char* shown;  // the second prompt's default, or null: no second prompt
  };
  const Case cases[] = {
      {"FF", "255"},
      {"ff", "255"},
      {"00000000", "0"},
      {"FFFFFFFFFFFFFFFF", "-1"},
      {"8000000000000000", "-9223372036854775808"},
      {"10000000000000000", nullptr},
      {"0x10", nullptr},
      {" 1", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    boxes.shown.clear();
    boxes.promptAnswers = {QString(c.input)};
    QTest::mouseClick(form->Button22, Qt::LeftButton);
    QStringList expected{"prompt: Enter HEX Value: | Enter Hexadecimal Value... | 00000000"};
    if (c.shown != nullptr) {
      expected << QString("prompt: Your decimal value... | %1 =  | %2").arg(c.input, c.shown);
    }
    EXPECT_EQ(boxes.shown, expected);
  }
  boxes.shown.clear();
  QTest::mouseClick(form->Button22, Qt::LeftButton);  // cancelled
  EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(WindowTest, DecToHexShowsTheValueOnlyForGoodInput) {
  struct Case {
    const char* input;
    const char* shown;
  };
  const Case cases[] = {
      {"255", "000000FF"},
      {"0", "00000000"},
      {"4294967296", "100000000"},
      {"9223372036854775807", "7FFFFFFFFFFFFFFF"},
      {"9223372036854775808", nullptr},
      {"-1", nullptr},
      {"1.5", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    boxes.shown.clear();
    boxes.promptAnswers = {QString(c.input)};
    QTest::mouseClick(form->Button23, Qt::LeftButton);
    QStringList expected{"prompt: Enter DEC Value: | Enter decimal Value... | 0"};
    if (c.shown != nullptr) {
      expected << QString("prompt: Your hexadecimal value... | %1 =  | %2").arg(c.input, c.shown);
    }
    EXPECT_EQ(boxes.shown, expected);
  }
}

}  // namespace
}  // namespace glitchmill::ui

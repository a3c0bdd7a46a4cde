#include "ui/text_field.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace glitchmill::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      break;
    default:
      selectAll();
  }
}

void TextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    emit exited();
  }
}

void TextField::keyPressEvent(QKeyEvent* event) {
  if (!AcceptsClipboardKeys() &&
      (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
       event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
       event->matches(QKeySequence::Redo))) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  if (!isReadOnly() && typed.size() == 1 && typed.at(0).isPrint()) {
    if (!AcceptsTypedCharacter(typed.at(0))) {
      event->accept();
      return;
    }
    if (typingLimit_ > 0 && text().size() - selectedText().size() >= typingLimit_) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TextField::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

}  // namespace glitchmill::ui

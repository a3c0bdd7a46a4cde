#include "ui/text_field.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <climits>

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

namespace {

// The keys of a Qt line edit that copy, cut, paste, undo, or erase more than a character; a
// Windows edit field has the first five only, and no way to erase a word or a line.
bool IsEditingShortcut(const QKeyEvent* event) {
  for (const auto key :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
        QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
    if (event->matches(key)) return true;
  }
  // Qt binds these on X11 whatever the platform theme says.
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  return control && (event->key() == Qt::Key_K || event->key() == Qt::Key_U ||
                     event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
}

}  // namespace

int TextField::Room() const {
  if (typingLimit_ <= 0) return INT_MAX;
  return std::max<int>(0, typingLimit_ - (text().size() - selectedText().size()));
}

void TextField::keyPressEvent(QKeyEvent* event) {
  if (!AcceptsEditingShortcuts() && IsEditingShortcut(event)) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  if (!isReadOnly() && typed.size() == 1 && typed.at(0).isPrint()) {
    if (!AcceptsTypedCharacter(typed.at(0))) {
      event->accept();
      return;
    }
    if (Room() == 0) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TextField::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  if (committed.isEmpty() || isReadOnly()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QString kept;
  for (const QChar c : committed) {
    if (c.isPrint() && !AcceptsTypedCharacter(c)) continue;
    kept += c;
  }
  kept.truncate(std::min<qsizetype>(kept.size(), Room()));
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->accept();
}

void TextField::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

}  // namespace glitchmill::ui

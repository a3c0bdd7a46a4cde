#include "ui/hex_field.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

#include "hex/hex_field_rules.h"

namespace glitchmill::ui {

HexField::HexField(int digits, QWidget* parent) : TextField(parent), digits_(digits) {
  SetTypingLimit(digits);
  connect(this, &TextField::exited, this, &HexField::ApplyExitRule);
  connect(this, &TextField::doubleClicked, this, [this] { setText(QString()); });
  setAcceptDrops(false);
}

void HexField::PasteWithinDigits() {
  if (isReadOnly()) return;
  QString pasted = QGuiApplication::clipboard()->text();
  if (pasted.isEmpty()) return;
  pasted.truncate(std::min<qsizetype>(pasted.size(), Room()));
  insert(pasted);
}

void HexField::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  // Qt's menu names its actions only by their texts, which end in their keys.
  const QString pasteKeys =
      '\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* action : menu->actions()) {
    if (!action->text().endsWith(pasteKeys)) continue;
    action->setObjectName("edit-paste");
    action->disconnect(this);
    connect(action, &QAction::triggered, this, &HexField::PasteWithinDigits);
  }
  menu->exec(event->globalPos());
}

void HexField::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void HexField::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void HexField::dropEvent(QDropEvent* event) { event->ignore(); }

void HexField::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  TextField::mousePressEvent(event);
}

void HexField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  TextField::mouseReleaseEvent(event);
}

void HexField::ApplyExitRule() {
  for (const std::string& step : HexFieldExitSteps(text().toStdString(), digits_)) {
    setText(QString::fromStdString(step));
  }
}

bool HexField::AcceptsTypedCharacter(QChar c) const {
  return c.unicode() < 0x80 && IsHexDigit(static_cast<char>(c.unicode()));
}

}  // namespace glitchmill::ui

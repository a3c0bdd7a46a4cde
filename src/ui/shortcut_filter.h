#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

namespace glitchmill::ui {

// Lets the window's own shortcuts win over the focused control: a line edit claims standard
// sequences such as Ctrl+A for itself (through ShortcutOverride), so for exactly these
// sequences the claim is refused and the window's action runs instead.
class ShortcutFilter : public QObject {
  Q_OBJECT

 public:
  ShortcutFilter(QList<QKeySequence> sequences, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QKeySequence> sequences_;
};

}  // namespace glitchmill::ui

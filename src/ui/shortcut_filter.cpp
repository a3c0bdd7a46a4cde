#include "ui/shortcut_filter.h"

#include <QKeyEvent>

namespace glitchmill::ui {

ShortcutFilter::ShortcutFilter(QList<QKeySequence> sequences, QObject* parent)
    : QObject(parent), sequences_(std::move(sequences)) {}

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& sequence : sequences_) {
      if (sequence == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace glitchmill::ui

#include "ui/marked_frame_delegate.h"

#include <QPainter>
#include <QPen>

namespace glitchmill::ui {

// How thick the frame of a marked tile is, in pixels, and the room kept for it on each side.
constexpr int kFrameWidth = 3;
constexpr int kFrameRoom = kFrameWidth + 1;

QSize MarkedFrameDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kFrameRoom, 2 * kFrameRoom);
}

void MarkedFrameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem plain = option;
  const bool marked = (option.state & QStyle::State_Selected) != 0;
  plain.state &= ~QStyle::State_Selected;
  plain.rect = option.rect.adjusted(kFrameRoom, kFrameRoom, -kFrameRoom, -kFrameRoom);
  QStyledItemDelegate::paint(painter, plain, index);
  if (!marked) return;
  painter->save();
  QPen frame(option.palette.color(QPalette::Highlight), kFrameWidth);
  frame.setJoinStyle(Qt::MiterJoin);
  painter->setPen(frame);
  painter->setBrush(Qt::NoBrush);
  const int inset = kFrameWidth / 2 + 1;
  painter->drawRect(option.rect.adjusted(inset, inset, -inset - 1, -inset - 1));
  painter->restore();
}

}  // namespace glitchmill::ui

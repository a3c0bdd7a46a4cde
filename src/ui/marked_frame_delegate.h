#pragma once

#include <QStyledItemDelegate>

namespace glitchmill::ui {

// Draws a gallery's tiles with the picture as it is, marked or not, and a marked tile with a frame
// in the selection's colour around it: the usual tint over a selected icon changes the colours the
// user is judging. Each tile has room for the frame around it, so the frame covers no caption.
class MarkedFrameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace glitchmill::ui

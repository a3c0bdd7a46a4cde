#pragma once

#include <QStyledItemDelegate>

namespace glitchmill::ui {

// Draws a gallery's tiles with the picture as it is, marked or not, and a marked tile with a frame
// in the selection's colour around it: the usual tint over a selected icon changes the colours the
// user is judging.
class MarkedFrameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace glitchmill::ui

#include "ui/uniform_row_view.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/uniform_row_view_accessible.h"

namespace glitchmill::ui {

UniformRowView::UniformRowView(QWidget* parent) : QAbstractItemView(parent) {
  static const bool accessible =
      (QAccessible::installFactory(&UniformRowViewAccessible::Factory), true);
  (void)accessible;
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void UniformRowView::setModel(QAbstractItemModel* model) {
  if (this->model() != nullptr) disconnect(this->model(), nullptr, this, nullptr);
  QAbstractItemView::setModel(model);
  if (model == nullptr) return;
  // The rows' count is the whole layout: any change of it only moves the scroll bar's end.
  const auto relayout = [this] {
    updateGeometries();
    viewport()->update();
    NotifyRowsChanged(this);
  };
  connect(model, &QAbstractItemModel::rowsInserted, this, relayout);
  connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
  connect(model, &QAbstractItemModel::modelReset, this, relayout);
  connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
  relayout();
}

void UniformRowView::setModelColumn(int column) {
  column_ = column;
  viewport()->update();
}

int UniformRowView::RowCount() const { return model() == nullptr ? 0 : model()->rowCount(rootIndex()); }

int UniformRowView::TopRow() const { return verticalScrollBar()->value(); }

int UniformRowView::RowsShown() const {
  return std::max(1, viewport()->height() / kRowHeight);
}

QModelIndex UniformRowView::IndexOfRow(int row) const {
  if (model() == nullptr || row < 0 || row >= RowCount()) return {};
  return model()->index(row, column_, rootIndex());
}

QRect UniformRowView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.column() != column_ || index.parent() != rootIndex()) return {};
  // In 64 bits: rows far above or below the viewport lie far outside its coordinates.
  const long long top = (static_cast<long long>(index.row()) - TopRow()) * kRowHeight;
  const long long clamped = std::clamp<long long>(top, -(1 << 30), 1 << 30);
  return {0, static_cast<int>(clamped), viewport()->width(), kRowHeight};
}

void UniformRowView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int top = TopRow();
  const int shown = RowsShown();
  int wanted = top;
  switch (hint) {
    case EnsureVisible:
      if (row < top) {
        wanted = row;
      } else if (row >= top + shown) {
        wanted = row - shown + 1;
      }
      break;
    case PositionAtTop:
      wanted = row;
      break;
    case PositionAtBottom:
      wanted = row - shown + 1;
      break;
    case PositionAtCenter:
      wanted = row - shown / 2;
      break;
  }
  verticalScrollBar()->setValue(wanted);
}

QModelIndex UniformRowView::indexAt(const QPoint& point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
  return IndexOfRow(TopRow() + point.y() / kRowHeight);
}

QModelIndex UniformRowView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = RowCount();
  if (rows == 0) return {};
  const QModelIndex current = currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  const int page = std::max(1, RowsShown() - 1);
  int wanted = row;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      wanted = row < 0 ? 0 : row - 1;
      break;
    case MoveDown:
    case MoveNext:
      wanted = row + 1;
      break;
    case MovePageUp:
      wanted = row - page;
      break;
    case MovePageDown:
      wanted = row < 0 ? page : row + page;
      break;
    case MoveHome:
      wanted = 0;
      break;
    case MoveEnd:
      wanted = rows - 1;
      break;
    case MoveLeft:
    case MoveRight:
      return current;
  }
  return IndexOfRow(std::clamp(wanted, 0, rows - 1));
}

int UniformRowView::verticalOffset() const { return TopRow() * kRowHeight; }

bool UniformRowView::isIndexHidden(const QModelIndex& index) const {
  return index.column() != column_;
}

void UniformRowView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const int rows = RowCount();
  if (rows == 0 || selectionModel() == nullptr) return;
  const QRect normal = rect.normalized();
  const int first = std::clamp(TopRow() + std::max(0, normal.top()) / kRowHeight, 0, rows - 1);
  const int last = std::clamp(TopRow() + std::max(0, normal.bottom()) / kRowHeight, 0, rows - 1);
  selectionModel()->select(QItemSelection(IndexOfRow(first), IndexOfRow(last)), flags);
}

QRegion UniformRowView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int top = TopRow();
  const int bottom = top + RowsShown();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    const int first = std::max(range.top(), top);
    const int last = std::min(range.bottom(), bottom);
    if (first > last) continue;
    region += QRect(0, (first - top) * kRowHeight, viewport()->width(),
                    (last - first + 1) * kRowHeight);
  }
  return region;
}

void UniformRowView::updateGeometries() {
  const int rows = RowCount();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(RowsShown());
  verticalScrollBar()->setRange(0, std::max(0, rows - RowsShown()));
  QAbstractItemView::updateGeometries();
}

void UniformRowView::scrollContentsBy(int, int) { viewport()->update(); }

void UniformRowView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  NotifyCurrentRow(this, current.isValid() ? current.row() : -1);
}

void UniformRowView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  NotifySelection(this, selected, deselected);
}

void UniformRowView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  updateGeometries();
}

void UniformRowView::paintEvent(QPaintEvent* event) {
  if (model() == nullptr) return;
  QPainter painter(viewport());
  const int top = TopRow();
  const int rows = RowCount();
  const int first = top + event->rect().top() / kRowHeight;
  const int last = std::min(rows - 1, top + event->rect().bottom() / kRowHeight);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex current = currentIndex();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = IndexOfRow(row);
    QStyleOptionViewItem cell = option;
    cell.rect = visualRect(index);
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (selectionModel() != nullptr && selectionModel()->isSelected(index))
      cell.state |= QStyle::State_Selected;
    if (index == current && hasFocus()) cell.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, cell, index);
  }
}

}  // namespace glitchmill::ui

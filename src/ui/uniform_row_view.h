#pragma once

#include <QAbstractItemView>

namespace glitchmill::ui {

// One column of a model as a list of rows of one fixed height, scrolled a row at a time (the
// scroll bar's value is the top row). Everything it does is arithmetic on the row height, so
// nothing walks the rows: a list of 66 million rows lays out, scrolls and selects as quickly as
// one of ten. (A QListView keeps a position per row and computes them all whenever the rows
// change, even with uniform item sizes.)
//
// Selection, mouse and keyboard handling are QAbstractItemView's; the three columns of the
// combination list share one selection model. Screen readers see it as a list of rows
// (UniformRowViewAccessible).
class UniformRowView : public QAbstractItemView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 13;

  explicit UniformRowView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  void setModelColumn(int column);
  int modelColumn() const { return column_; }

  // The view's rows, and a row's index in its column (invalid outside the rows).
  int RowCount() const;
  QModelIndex IndexOfRow(int row) const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  // Both tell assistive technology (uniform_row_view_accessible.h) without walking the rows.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected,
                        const QItemSelection& deselected) override;

 private:
  int TopRow() const;
  // Whole rows the viewport shows at once (at least one).
  int RowsShown() const;

  int column_ = 0;
};

}  // namespace glitchmill::ui

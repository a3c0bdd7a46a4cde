#include "ui/uniform_row_view_accessible.h"

#include <QPointer>
#include <QWindow>
#include <algorithm>

#include "ui/uniform_row_view.h"

namespace glitchmill::ui {
namespace {

// The most rows selectedRows and selectedCells list: a list of 66 million rows all selected
// would otherwise make as many numbers or interfaces for one question.
constexpr int kMostListed = 65536;

// Whether `range` holds rows of `view`'s column.
bool InColumn(const UniformRowView* view, const QItemSelectionRange& range) {
  return range.isValid() && range.left() <= view->modelColumn() &&
         range.right() >= view->modelColumn() && range.parent() == view->rootIndex();
}

// The rows of `selection` in `view`'s column, counted from its ranges (never from its indexes).
std::int64_t RowsIn(const UniformRowView* view, const QItemSelection& selection) {
  std::int64_t rows = 0;
  for (const QItemSelectionRange& range : selection)
    if (InColumn(view, range)) rows += range.bottom() - range.top() + 1;
  return rows;
}

// The first row of `selection` in `view`'s column, or -1.
int FirstRowIn(const UniformRowView* view, const QItemSelection& selection) {
  for (const QItemSelectionRange& range : selection)
    if (InColumn(view, range)) return range.top();
  return -1;
}

// One row of a UniformRowView as assistive technology sees it: a list item with the row's text.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  RowAccessible(UniformRowView* view, int row) : view_(view), row_(row) {}

  bool isValid() const override { return view_ != nullptr && row_ >= 0 && row_ < view_->RowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return view_ == nullptr ? nullptr : view_->window()->windowHandle();
  }
  QAccessibleInterface* parent() const override {
    return view_ == nullptr ? nullptr : QAccessible::queryAccessibleInterface(view_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text text) const override {
    if (!isValid() || (text != QAccessible::Name && text != QAccessible::Value)) return {};
    return view_->IndexOfRow(row_).data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->visualRect(view_->IndexOfRow(row_));
    return {view_->viewport()->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
    if (!view_->viewport()->rect().intersects(view_->visualRect(view_->IndexOfRow(row_)))) {
      state.invisible = true;
      state.offscreen = true;
    }
    if (view_->selectionMode() == QAbstractItemView::ExtendedSelection ||
        view_->selectionMode() == QAbstractItemView::MultiSelection)
      state.multiSelectable = true;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override {
    return isValid() && view_->selectionModel() != nullptr &&
           view_->selectionModel()->isSelected(view_->IndexOfRow(row_));
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<UniformRowView> view_;
  int row_;
};

}  // namespace

UniformRowViewAccessible::UniformRowViewAccessible(UniformRowView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

UniformRowViewAccessible::~UniformRowViewAccessible() { ForgetRows(); }

QAccessibleInterface* UniformRowViewAccessible::Factory(const QString& className,
                                                        QObject* object) {
  auto* view = qobject_cast<UniformRowView*>(object);
  if (view == nullptr || className != QLatin1String(UniformRowView::staticMetaObject.className()))
    return nullptr;
  return new UniformRowViewAccessible(view);
}

UniformRowView* UniformRowViewAccessible::View() const {
  return static_cast<UniformRowView*>(widget());
}

int UniformRowViewAccessible::childCount() const { return rowCount(); }

int UniformRowViewAccessible::rowCount() const { return View()->RowCount(); }

QAccessibleInterface* UniformRowViewAccessible::child(int index) const {
  if (index < 0 || index >= rowCount()) return nullptr;
  if (const auto known = rows_.find(index); known != rows_.end())
    return QAccessible::accessibleInterface(known->second);
  auto* row = new RowAccessible(View(), index);
  rows_[index] = QAccessible::registerAccessibleInterface(row);
  return row;
}

int UniformRowViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) return -1;
  auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  return cell == nullptr ? -1 : cell->rowIndex();
}

QAccessibleInterface* UniformRowViewAccessible::childAt(int x, int y) const {
  const QModelIndex index = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* UniformRowViewAccessible::focusChild() const {
  if (!View()->hasFocus() || !View()->currentIndex().isValid()) return nullptr;
  return child(View()->currentIndex().row());
}

void* UniformRowViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* UniformRowViewAccessible::cellAt(int row, int column) const {
  return column == 0 ? child(row) : nullptr;
}

QList<QAccessibleInterface*> UniformRowViewAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (const int row : selectedRows()) cells << child(row);
  return cells;
}

QString UniformRowViewAccessible::columnDescription(int column) const {
  if (column != 0 || View()->model() == nullptr) return {};
  return View()->model()->headerData(View()->modelColumn(), Qt::Horizontal).toString();
}

int UniformRowViewAccessible::selectedRowCount() const {
  if (View()->selectionModel() == nullptr) return 0;
  return static_cast<int>(
      std::min<std::int64_t>(RowsIn(View(), View()->selectionModel()->selection()), INT32_MAX));
}

QList<int> UniformRowViewAccessible::selectedRows() const {
  QList<int> rows;
  if (View()->selectionModel() == nullptr) return rows;
  for (const QItemSelectionRange& range : View()->selectionModel()->selection()) {
    if (!InColumn(View(), range)) continue;
    for (int row = range.top(); row <= range.bottom() && rows.size() < kMostListed; ++row)
      rows << row;
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool UniformRowViewAccessible::isRowSelected(int row) const {
  return View()->selectionModel() != nullptr &&
         View()->selectionModel()->isSelected(View()->IndexOfRow(row));
}

bool UniformRowViewAccessible::selectRow(int row) {
  const QModelIndex index = View()->IndexOfRow(row);
  if (!index.isValid() || View()->selectionModel() == nullptr ||
      View()->selectionMode() == QAbstractItemView::NoSelection)
    return false;
  QItemSelectionModel::SelectionFlags flags =
      View()->selectionMode() == QAbstractItemView::SingleSelection
          ? QItemSelectionModel::ClearAndSelect
          : QItemSelectionModel::Select;
  // As a click selects it: the whole row where the view selects rows.
  if (View()->selectionBehavior() == QAbstractItemView::SelectRows) flags |= QItemSelectionModel::Rows;
  View()->selectionModel()->select(index, flags);
  return true;
}

bool UniformRowViewAccessible::unselectRow(int row) {
  const QModelIndex index = View()->IndexOfRow(row);
  if (!index.isValid() || View()->selectionModel() == nullptr) return false;
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Deselect;
  if (View()->selectionBehavior() == QAbstractItemView::SelectRows) flags |= QItemSelectionModel::Rows;
  View()->selectionModel()->select(index, flags);
  return true;
}

void UniformRowViewAccessible::modelChange(QAccessibleTableModelChangeEvent*) { ForgetRows(); }

void UniformRowViewAccessible::ForgetRows() {
  for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
  rows_.clear();
}

// Each costs one event at most, whatever the rows; none while no reader listens.
void NotifyCurrentRow(UniformRowView* view, int row) {
  if (!QAccessible::isActive() || row < 0 || !view->hasFocus()) return;
  QAccessibleEvent focus(view, QAccessible::Focus);
  focus.setChild(row);
  QAccessible::updateAccessibility(&focus);
}

void NotifySelection(UniformRowView* view, const QItemSelection& selected,
                     const QItemSelection& deselected) {
  if (!QAccessible::isActive()) return;
  const std::int64_t added = RowsIn(view, selected);
  const std::int64_t removed = RowsIn(view, deselected);
  if (added == 0 && removed == 0) return;
  if (added + removed == 1) {
    QAccessibleEvent one(view, added == 1 ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    one.setChild(FirstRowIn(view, added == 1 ? selected : deselected));
    QAccessible::updateAccessibility(&one);
    return;
  }
  if (added == 1) {
    QAccessibleEvent replaced(view, QAccessible::Selection);
    replaced.setChild(FirstRowIn(view, selected));
    QAccessible::updateAccessibility(&replaced);
    return;
  }
  // Thousands of rows at once (Select All of millions): one event; the reader asks what it needs.
  QAccessibleEvent within(view, QAccessible::SelectionWithin);
  QAccessible::updateAccessibility(&within);
}

void NotifyRowsChanged(UniformRowView* view) {
  // The rows asked for before are forgotten here too: QAccessible passes the change on to the
  // interface only while a reader listens.
  if (auto* list = dynamic_cast<UniformRowViewAccessible*>(QAccessible::queryAccessibleInterface(view)))
    list->modelChange(nullptr);
  if (!QAccessible::isActive()) return;
  QAccessibleTableModelChangeEvent changed(view, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace glitchmill::ui

#include "ui/combination_table_model.h"

namespace glitchmill::ui {

CombinationTableModel::CombinationTableModel(CombinationList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), selection_(this) {}

int CombinationTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.RowCount());
}

int CombinationTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant CombinationTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(list_.CellText(static_cast<std::size_t>(index.row()),
                                               static_cast<CombinationColumn>(index.column())));
}

void CombinationTableModel::BeginUpdate() {
  if (updateDepth_++ == 0) beginResetModel();
}

void CombinationTableModel::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  endResetModel();
  ShowSelection();
}

void CombinationTableModel::Changed() {
  if (updateDepth_ > 0) return;  // shown at the end of the update
  beginResetModel();
  endResetModel();
  ShowSelection();
}

void CombinationTableModel::Clear() {
  if (updateDepth_ == 0) beginResetModel();
  list_.Clear();
  if (updateDepth_ == 0) {
    endResetModel();
    ShowSelection();
  }
}

void CombinationTableModel::Append(const Combination& combination) {
  if (updateDepth_ > 0) {
    list_.Append(combination);
    return;
  }
  const int row = rowCount();
  beginInsertRows({}, row, row);
  list_.Append(combination);
  endInsertRows();
}

void CombinationTableModel::AppendTyped(const QString& old, const QString& value,
                                        const QString& address) {
  const int row = rowCount();
  if (updateDepth_ == 0) beginInsertRows({}, row, row);
  list_.AppendTyped(old.toStdString(), value.toStdString(), address.toStdString());
  if (updateDepth_ == 0) endInsertRows();
}

void CombinationTableModel::SetCellText(int row, CombinationColumn column, const QString& text) {
  list_.SetCellText(static_cast<std::size_t>(row), column, text.toStdString());
  const QModelIndex cell = index(row, static_cast<int>(column));
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void CombinationTableModel::RemoveSelected() {
  list_.RemoveSelected();
  Changed();
}

void CombinationTableModel::SetAllSelected(bool selected) {
  list_.SetAllSelected(selected);
  ShowSelection();
}

void CombinationTableModel::TakeSelectionFromView() {
  list_.SetAllSelected(false);
  for (const QItemSelectionRange& range : selection_.selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      list_.SetSelected(static_cast<std::size_t>(row), true);
    }
  }
}

void CombinationTableModel::ShowSelection() {
  QItemSelection rows;
  const int count = rowCount();
  for (int row = 0; row < count;) {
    if (!list_.IsSelected(static_cast<std::size_t>(row))) {
      ++row;
      continue;
    }
    const int first = row;
    while (row < count && list_.IsSelected(static_cast<std::size_t>(row))) ++row;
    rows.select(index(first, 0), index(row - 1, 2));
  }
  selection_.select(rows, QItemSelectionModel::ClearAndSelect);
}

}  // namespace glitchmill::ui

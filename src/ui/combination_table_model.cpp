#include "ui/combination_table_model.h"

#include <algorithm>
#include <utility>

namespace glitchmill::ui {

CombinationTableModel::CombinationTableModel(CombinationList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), selection_(this), shownRows_(list.RowCount()) {}

int CombinationTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int CombinationTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant CombinationTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(list_.CellText(static_cast<std::size_t>(index.row()),
                                               static_cast<CombinationColumn>(index.column())));
}

void CombinationTableModel::BeginUpdate() { ++updateDepth_; }

void CombinationTableModel::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  ShowAppendedRows();
}

void CombinationTableModel::ShowAppendedRows() {
  const std::size_t rows = list_.RowCount();
  if (rows <= shownRows_) return;
  beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows - 1));
  shownRows_ = rows;
  endInsertRows();
}

void CombinationTableModel::Reset() {
  beginResetModel();
  shownRows_ = list_.RowCount();
  endResetModel();
}

void CombinationTableModel::Clear() {
  list_.Clear();
  Reset();
}

void CombinationTableModel::Append(const Combination& combination) {
  list_.Append(combination);
  if (updateDepth_ == 0) ShowAppendedRows();
}

void CombinationTableModel::AppendTyped(const QString& old, const QString& value,
                                        const QString& address) {
  list_.AppendTyped(old.toStdString(), value.toStdString(), address.toStdString());
  if (updateDepth_ == 0) ShowAppendedRows();
}

void CombinationTableModel::SetCellText(int row, CombinationColumn column, const QString& text) {
  list_.SetCellText(static_cast<std::size_t>(row), column, text.toStdString());
  const QModelIndex cell = index(row, static_cast<int>(column));
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

std::vector<std::size_t> CombinationTableModel::SelectedRows() const {
  // The selection's ranges may overlap and come in any order: merge them first.
  std::vector<std::pair<int, int>> spans;
  for (const QItemSelectionRange& range : selection_.selection()) {
    spans.emplace_back(range.top(), range.bottom());
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::size_t> rows;
  int next = 0;  // the first row not yet taken
  for (const auto& [top, bottom] : spans) {
    for (int row = std::max(top, next); row <= bottom; ++row) {
      rows.push_back(static_cast<std::size_t>(row));
    }
    next = std::max(next, bottom + 1);
  }
  return rows;
}

void CombinationTableModel::SetAllSelected(bool selected) {
  if (!selected || shownRows_ == 0) {
    selection_.clearSelection();
    return;
  }
  selection_.select(QItemSelection(index(0, 0), index(static_cast<int>(shownRows_) - 1, 2)),
                    QItemSelectionModel::ClearAndSelect);
}

void CombinationTableModel::SelectOnly(std::span<const std::size_t> rows) {
  QItemSelection chosen;
  for (std::size_t first = 0; first < rows.size();) {
    // Runs of consecutive rows become one range each.
    std::size_t last = first;
    while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1) ++last;
    if (rows[last] < shownRows_) {
      chosen.select(index(static_cast<int>(rows[first]), 0),
                    index(static_cast<int>(rows[last]), 2));
    }
    first = last + 1;
  }
  selection_.select(chosen, QItemSelectionModel::ClearAndSelect);
}

void CombinationTableModel::RemoveUnshown(const std::function<bool(const Combination&)>& doomed) {
  std::vector<std::size_t> rows;
  for (std::size_t row = shownRows_; row < list_.RowCount(); ++row) {
    const CombinationValues values = list_.Values(row);
    if (doomed({values.Old, values.New, static_cast<std::uint32_t>(values.Address)}))
      rows.push_back(row);
  }
  // Rows the views never saw: nothing to announce.
  list_.RemoveRows(rows);
}

void CombinationTableModel::RemoveSelected() {
  const std::vector<std::size_t> rows = SelectedRows();
  if (rows.empty()) return;
  list_.RemoveRows(rows);
  Reset();
}

}  // namespace glitchmill::ui

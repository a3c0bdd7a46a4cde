#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <functional>
#include <span>
#include <vector>

#include "combos/combination_list.h"

namespace glitchmill::ui {

// Shows a CombinationList as three columns (old, new, address), one per list control, and holds
// the one selection of whole rows that the three controls share. The rows' texts are made only
// for the rows on screen. Once shown, the list changes only through the model.
//
// Rows appended between BeginUpdate and EndUpdate are announced once, as one insertion at the
// end; until then the views see the rows they had, so a selection of earlier rows stays. Every
// other change of rows (clearing, removing) resets the views there and then, which also clears
// the selection.
class CombinationTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CombinationTableModel(CombinationList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  CombinationList& List() { return list_; }
  QItemSelectionModel* Selection() { return &selection_; }

  // Appends between these are shown once, at the end; they nest.
  void BeginUpdate();
  void EndUpdate();

  void Clear();
  void Append(const Combination& combination);
  void AppendTyped(const QString& old, const QString& value, const QString& address);
  void SetCellText(int row, CombinationColumn column, const QString& text);

  // The selected rows in ascending order, each once.
  std::vector<std::size_t> SelectedRows() const;
  void SetAllSelected(bool selected);
  // Selects exactly `rows` (ascending, each once; rows not shown are left out).
  void SelectOnly(std::span<const std::size_t> rows);
  // Removes the selected rows; the others keep their order and none is selected.
  void RemoveSelected();
  // Removes the rows appended in the update going on (not yet shown) for which `doomed` holds.
  void RemoveUnshown(const std::function<bool(const Combination&)>& doomed);

 private:
  // Shows the rows appended since the views last saw the list.
  void ShowAppendedRows();
  // Shows the list anew after a change of rows that are already shown.
  void Reset();

  CombinationList& list_;
  QItemSelectionModel selection_;
  int updateDepth_ = 0;
  // The rows the views know of; the list may hold more during an update.
  std::size_t shownRows_ = 0;
};

}  // namespace glitchmill::ui

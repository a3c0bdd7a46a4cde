#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include "combos/combination_list.h"

namespace glitchmill::ui {

// Shows a CombinationList as three columns (old, new, address), one per list control. The rows'
// texts are made only for the rows on screen. The selection lives in the list's own flags; the
// shared Qt selection model mirrors it, so the three controls always show the same rows selected.
class CombinationTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CombinationTableModel(CombinationList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  CombinationList& List() { return list_; }
  QItemSelectionModel* Selection() { return &selection_; }

  // Changes of many rows between these are shown once, at the end.
  void BeginUpdate();
  void EndUpdate();

  void Clear();
  void Append(const Combination& combination);
  void AppendTyped(const QString& old, const QString& value, const QString& address);
  void SetCellText(int row, CombinationColumn column, const QString& text);
  void RemoveSelected();
  void SetAllSelected(bool selected);

  // The list's flags from the Qt selection, after the user changed it.
  void TakeSelectionFromView();

 private:
  // The Qt selection from the list's flags, as whole rows.
  void ShowSelection();
  void Changed();

  CombinationList& list_;
  QItemSelectionModel selection_;
  int updateDepth_ = 0;
};

}  // namespace glitchmill::ui

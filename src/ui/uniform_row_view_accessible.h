#pragma once

#include <QAccessibleWidget>
#include <QItemSelection>
#include <unordered_map>

namespace glitchmill::ui {

class UniformRowView;

// What screen readers and UI automation see of a UniformRowView: a list (role List, the table
// interface with one column) whose children are its rows, each made only when asked for and
// forgotten when the rows change, so that a list of 66 million rows costs what the rows asked for
// cost. (Qt's own interface for item views is private, and made for QListView's data.) Selecting
// a row through the interface selects it in the view.
class UniformRowViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit UniformRowViewAccessible(UniformRowView* view);
  ~UniformRowViewAccessible() override;

  // What QAccessible asks for an object: this interface for a UniformRowView, none otherwise.
  // Installed once by the first view made.
  static QAccessibleInterface* Factory(const QString& className, QObject* object);

  QAccessible::Role role() const override { return QAccessible::List; }
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // One column of rows.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override { return selectedRowCount(); }
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  int columnCount() const override { return 1; }
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override;
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

  UniformRowView* View() const;

 private:
  void ForgetRows();

  // row -> its interface's id, for the rows asked for since the rows last changed
  mutable std::unordered_map<int, QAccessible::Id> rows_;
};

// Tells assistive technology of a view's change without walking its rows: the current row as
// the focus, a selection of one row as that row, any larger change as one event on the list.
void NotifyCurrentRow(UniformRowView* view, int row);
void NotifySelection(UniformRowView* view, const QItemSelection& selected,
                     const QItemSelection& deselected);
void NotifyRowsChanged(UniformRowView* view);

}  // namespace glitchmill::ui

#pragma once

#include <QListView>

namespace glitchmill::ui {

// A list whose userSelectionChanged() comes when the user changes its selection with the mouse
// or the keyboard, never when the program selects or clears rows (Qt's own signals cannot tell
// the two apart).
class SelectionListView : public QListView {
  Q_OBJECT

 public:
  explicit SelectionListView(QWidget* parent = nullptr);
  void setSelectionModel(QItemSelectionModel* selectionModel) override;

 signals:
  void userSelectionChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  template <typename Handle>
  void AsUser(Handle handle);
  void OnSelectionChanged();

  int userDepth_ = 0;  // > 0 while a mouse or key event of the user is being handled
};

}  // namespace glitchmill::ui

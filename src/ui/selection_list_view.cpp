#include "ui/selection_list_view.h"

#include <QItemSelectionModel>

namespace glitchmill::ui {

SelectionListView::SelectionListView(QWidget* parent) : QListView(parent) {}

void SelectionListView::setSelectionModel(QItemSelectionModel* selectionModel) {
  QListView::setSelectionModel(selectionModel);
  // Also called by setModel, with the selection model it makes.
  if (selectionModel != nullptr) {
    connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
            &SelectionListView::OnSelectionChanged, Qt::UniqueConnection);
  }
}

template <typename Handle>
void SelectionListView::AsUser(Handle handle) {
  ++userDepth_;
  handle();
  --userDepth_;
}

void SelectionListView::mousePressEvent(QMouseEvent* event) {
  AsUser([&] { QListView::mousePressEvent(event); });
}

void SelectionListView::mouseMoveEvent(QMouseEvent* event) {
  AsUser([&] { QListView::mouseMoveEvent(event); });
}

void SelectionListView::mouseReleaseEvent(QMouseEvent* event) {
  AsUser([&] { QListView::mouseReleaseEvent(event); });
}

void SelectionListView::keyPressEvent(QKeyEvent* event) {
  AsUser([&] { QListView::keyPressEvent(event); });
}

void SelectionListView::OnSelectionChanged() {
  if (userDepth_ == 0) return;
  // What the handler itself selects is the program's doing.
  const int depth = userDepth_;
  userDepth_ = 0;
  emit userSelectionChanged();
  userDepth_ = depth;
}

}  // namespace glitchmill::ui

#include "ui/surface_widgets.h"

#include <QEvent>
#include <QMouseEvent>

namespace glitchmill::ui {
namespace {

class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The press and release before it have already chosen a radio button; the widget still
    // gets the double-click event itself afterwards.
    if (event->type() == QEvent::MouseButtonDblClick) handler_();
    return false;
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

void SurfaceGroupBox::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SurfaceGroupBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit surfaceClicked();
  }
}

void SurfaceGroupBox::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void DoubleClickLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DoubleClickLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  emit doubleClicked();
}

void OnDoubleClick(QWidget* widget, std::function<void()> handler) {
  widget->installEventFilter(new DoubleClickFilter(widget, std::move(handler)));
}

}  // namespace glitchmill::ui

#include "ui/surface_widgets.h"

#include <QMouseEvent>

namespace glitchmill::ui {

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

}  // namespace glitchmill::ui

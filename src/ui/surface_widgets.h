#pragma once

#include <QGroupBox>
#include <QLabel>

namespace glitchmill::ui {

// A group box whose own surface takes the mouse: surfaceClicked() for a click on it, and a
// double-click on it never reaches the window behind.
class SurfaceGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  using QGroupBox::QGroupBox;

 signals:
  void surfaceClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A label that reports double-clicks and keeps its clicks to itself.
class DoubleClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace glitchmill::ui

#pragma once

#include <QCheckBox>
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

// A check box that ticks on a click anywhere in its bounds, as on Windows, not only on its box
// and caption: a click in the blank part never reaches the group box behind.
class SurfaceCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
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

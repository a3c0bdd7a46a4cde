#pragma once

#include <QGroupBox>
#include <QLabel>
#include <functional>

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

// Calls `handler` after each double-click on `widget` (a radio button, say), after the widget
// has handled the click part itself.
void OnDoubleClick(QWidget* widget, std::function<void()> handler);

}  // namespace glitchmill::ui

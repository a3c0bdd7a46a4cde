#pragma once

#include <QDialog>
#include <QGraphicsView>

class QGraphicsScene;
class QLabel;

namespace glitchmill::ui {

// A picture fitted to the view until the wheel zooms it (towards the pointer).
class ZoomingImageView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit ZoomingImageView(QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  // 1 when fitted.
  double Zoom() const { return zoom_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QGraphicsScene* scene_;
  double zoom_ = 1;
  bool fitted_ = true;
};

// One variant larger: its picture as the decoder gives it at the view's size (decoded out of the
// window's process like the thumbnails), or what became of the decoding.
class VariantViewer : public QDialog {
  Q_OBJECT

 public:
  VariantViewer(QWidget* owner, const QString& title);
  void ShowImage(const QImage& image, const QString& said);
  void ShowState(const QString& text);
  ZoomingImageView* View() const { return view_; }

 private:
  ZoomingImageView* view_;
  QLabel* state_;
};

}  // namespace glitchmill::ui

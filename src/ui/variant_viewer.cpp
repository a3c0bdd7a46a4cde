#include "ui/variant_viewer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace glitchmill::ui {

ZoomingImageView::ZoomingImageView(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
  setObjectName("VariantView");
  setScene(scene_);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setBackgroundBrush(palette().dark());
}

void ZoomingImageView::SetImage(const QImage& image) {
  scene_->clear();
  scene_->addPixmap(QPixmap::fromImage(image))->setTransformationMode(Qt::SmoothTransformation);
  scene_->setSceneRect(image.rect());
  fitted_ = true;
  Fit();
}

void ZoomingImageView::Fit() {
  if (scene_->items().isEmpty()) return;
  resetTransform();
  fitInView(sceneRect(), Qt::KeepAspectRatio);
  zoom_ = 1;
}

void ZoomingImageView::wheelEvent(QWheelEvent* event) {
  if (scene_->items().isEmpty()) return;
  // One notch (120) zooms by a quarter; in no further than 32 times, out no further than fitted.
  const double factor = std::pow(1.25, event->angleDelta().y() / 120.0);
  const double zoom = std::clamp(zoom_ * factor, 1.0, 32.0);
  if (zoom == zoom_) return;
  scale(zoom / zoom_, zoom / zoom_);
  zoom_ = zoom;
  fitted_ = zoom_ == 1;
  event->accept();
}

void ZoomingImageView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (fitted_) Fit();
}

VariantViewer::VariantViewer(QWidget* owner, const QString& title) : QDialog(owner) {
  setObjectName("VariantViewer");
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  view_ = new ZoomingImageView;
  state_ = new QLabel("Decoding...");
  state_->setObjectName("VariantViewerState");
  state_->setTextFormat(Qt::PlainText);
  state_->setWordWrap(true);
  layout->addWidget(view_, 1);
  layout->addWidget(state_);
}

void VariantViewer::ShowImage(const QImage& image, const QString& said) {
  view_->SetImage(image);
  state_->setText(
      said.isEmpty()
          ? QString("%1 x %2 shown; the wheel zooms.").arg(image.width()).arg(image.height())
          : said);
}

void VariantViewer::ShowState(const QString& text) { state_->setText(text); }

}  // namespace glitchmill::ui

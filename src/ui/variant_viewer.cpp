#include "ui/variant_viewer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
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

void ZoomingImageView::SwapImage(const QImage& image) {
  if (scene_->items().isEmpty() || image.isNull()) return SetImage(image);
  scene_->clear();
  QGraphicsPixmapItem* item = scene_->addPixmap(QPixmap::fromImage(image));
  item->setTransformationMode(Qt::SmoothTransformation);
  // Laid over the picture it replaces, whatever size each was decoded at.
  const QRectF place = sceneRect();
  item->setTransform(QTransform::fromScale(place.width() / image.width(),
                                           place.height() / image.height()));
}

void ZoomingImageView::Clear() {
  scene_->clear();
  fitted_ = true;
  zoom_ = 1;
  resetTransform();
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

VariantViewer::VariantViewer(QWidget* owner) : QDialog(owner) {
  setObjectName("VariantViewer");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  view_ = new ZoomingImageView;
  view_->setToolTip("The wheel zooms; the arrow keys step through the gallery; O held shows the "
                    "original in its place.");
  state_ = new QLabel;
  state_->setObjectName("VariantViewerState");
  state_->setTextFormat(Qt::PlainText);
  state_->setWordWrap(true);
  const auto button = [](const char* text, const char* name) {
    auto* made = new QPushButton(text);
    made->setObjectName(name);
    // The keys stay with the picture, whatever was clicked.
    made->setFocusPolicy(Qt::NoFocus);
    return made;
  };
  auto* previous = button("Previous", "ViewerPreviousButton");
  auto* next = button("Next", "ViewerNextButton");
  keep_ = button("Keep", "ViewerKeepButton");
  keep_->setToolTip("Writes this variant beside the source, with its rows.");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(previous);
  buttons->addWidget(next);
  buttons->addWidget(keep_);
  buttons->addWidget(state_, 1);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  connect(previous, &QPushButton::clicked, this, [this] { emit StepRequested(-1); });
  connect(next, &QPushButton::clicked, this, [this] { emit StepRequested(1); });
  connect(keep_, &QPushButton::clicked, this, [this] { emit KeepRequested(); });
  view_->installEventFilter(this);
  installEventFilter(this);
  view_->setFocus();
}

void VariantViewer::ShowTile(const QString& title, bool keepable) {
  title_ = title;
  setWindowTitle(title);
  keep_->setEnabled(keepable);
  keep_->setText("Keep");
  image_ = QImage();
  imageText_ = "Decoding...";
  view_->Clear();
  Refresh();
}

void VariantViewer::ShowImage(const QImage& image, const QString& said) {
  image_ = image;
  imageText_ =
      said.isEmpty()
          ? QString("%1 x %2 shown; the wheel zooms.").arg(image.width()).arg(image.height())
          : said;
  if (!showingOriginal_) view_->SetImage(image);
  Refresh();
}

void VariantViewer::ShowState(const QString& text) {
  image_ = QImage();
  imageText_ = text;
  if (!showingOriginal_) view_->Clear();
  Refresh();
}

void VariantViewer::SetKept() {
  keep_->setEnabled(false);
  keep_->setText("Kept");
  title_ += " (kept)";
  Refresh();
}

void VariantViewer::SetOriginal(const QImage& image, const QString& why) {
  original_ = image;
  originalWhy_ = why;
  if (showingOriginal_) {
    if (image.isNull()) {
      view_->Clear();
    } else {
      view_->SwapImage(image);
    }
    Refresh();
  }
}

QString VariantViewer::StateText() const { return state_->text(); }

void VariantViewer::Refresh() {
  if (!showingOriginal_) {
    state_->setText(imageText_);
    setWindowTitle(title_);
    return;
  }
  setWindowTitle(title_ + " - the original");
  state_->setText(original_.isNull() ? originalWhy_
                                     : QString("The original, while O is held."));
}

void VariantViewer::ShowOriginal(bool show) {
  if (show == showingOriginal_) return;
  showingOriginal_ = show;
  const QImage& now = show ? original_ : image_;
  if (now.isNull()) {
    view_->Clear();
  } else {
    view_->SwapImage(now);
  }
  Refresh();
}

bool VariantViewer::Key(QKeyEvent* key, bool pressed) {
  if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
  switch (key->key()) {
    case Qt::Key_O:
      // Held, a key repeats: only the first press and the last release count.
      if (!key->isAutoRepeat()) ShowOriginal(pressed);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (pressed) emit StepRequested(-1);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (pressed) emit StepRequested(1);
      return true;
    default:
      return false;
  }
}

bool VariantViewer::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == view_ || watched == this) &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    if (Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress)) return true;
  }
  if (watched == this && event->type() == QEvent::WindowDeactivate) ShowOriginal(false);
  return QDialog::eventFilter(watched, event);
}

}  // namespace glitchmill::ui

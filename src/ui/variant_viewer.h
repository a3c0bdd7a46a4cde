#pragma once

#include <QDialog>
#include <QGraphicsView>
#include <QImage>

class QGraphicsScene;
class QLabel;
class QPushButton;

namespace glitchmill::ui {

// A picture fitted to the view until the wheel zooms it (towards the pointer).
class ZoomingImageView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit ZoomingImageView(QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  // Keeps the zoom and the part shown: the original in the variant's place, and back.
  void SwapImage(const QImage& image);
  void Clear();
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

// The gallery's tiles one at a time, larger: each picture as the decoder gives it at the view's
// size (decoded out of the window's process like the thumbnails), or what became of the decoding.
// The arrow keys (and Previous, Next) step through the tiles, Keep keeps the one shown, and the
// O key held shows the original in its place, at the same zoom, until it is let go. What to show
// comes from the gallery, which answers StepRequested and KeepRequested.
class VariantViewer : public QDialog {
  Q_OBJECT

 public:
  explicit VariantViewer(QWidget* owner);
  // The tile now shown: its title, and its picture once decoded.
  void ShowTile(const QString& title, bool keepable);
  void ShowImage(const QImage& image, const QString& said);
  void ShowState(const QString& text);
  // The tile shown is kept: Keep has nothing more to do for it.
  void SetKept();
  // The original at this view's size, or why there is none.
  void SetOriginal(const QImage& image, const QString& why);
  bool ShowingOriginal() const { return showingOriginal_; }
  ZoomingImageView* View() const { return view_; }
  QString StateText() const;

 signals:
  void StepRequested(int by);
  void KeepRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Handles the viewer's own keys; false for the others.
  bool Key(QKeyEvent* key, bool pressed);
  void ShowOriginal(bool show);
  void Refresh();

  ZoomingImageView* view_;
  QLabel* state_;
  QPushButton* keep_;
  QString title_;
  QImage image_;
  QString imageText_;  // what is said of the picture, or of why there is none
  QImage original_;
  QString originalWhy_ = "The original is being decoded...";
  bool showingOriginal_ = false;
};

}  // namespace glitchmill::ui

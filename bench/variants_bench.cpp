// What the gallery of variants costs the window: makes COUNT variants of SOURCE (100 random bytes
// each) in the real dialog, off screen, and prints the time to the first thumbnail and to the
// last, the window process's peak memory and the longest time its event loop went without
// turning (a timer asks every 5 ms). The decoders run in their own processes and are not in the
// memory figure, which is the window's. WIDTH sets the thumbnails' width first (default 160).
//   glitchmill-variants-bench SOURCE COUNT DECODER [BYTES [WIDTH [SCREENSHOT.png]]]
//   glitchmill-variants-bench --make-pictures FOLDER   (photo-like 4000x3000 JPEG, 2000x2000 PNG)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <memory>
#include <cstdio>

#include "ui/variant_gallery_model.h"
#include "ui/variants_dialog.h"

namespace {

// Smooth light and shade with fine grain, which JPEG and PNG compress as they do a photograph.
QImage PhotoLike(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(40, 90, 160));
  sky.setColorAt(0.5, QColor(230, 200, 140));
  sky.setColorAt(1, QColor(30, 70, 30));
  painter.fillRect(image.rect(), sky);
  QRandomGenerator random(7);
  for (int i = 0; i < 400; ++i) {
    painter.setBrush(QColor::fromHsv(random.bounded(360), 120, 200, 90));
    painter.setPen(Qt::NoPen);
    const int size = random.bounded(width / 40, width / 6);
    painter.drawEllipse(random.bounded(width), random.bounded(height), size, size);
  }
  painter.end();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int grain = static_cast<int>(random.bounded(17)) - 8;
      const QRgb pixel = row[x];
      row[x] =
          qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
               std::clamp(qBlue(pixel) + grain, 0, 255));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc == 3 && QString(argv[1]) == "--make-pictures") {
    const QString folder = argv[2];
    const bool made = PhotoLike(4000, 3000).save(folder + "/photo.jpg", "jpeg", 90) &&
                      PhotoLike(2000, 2000).save(folder + "/picture.png", "png");
    return made ? 0 : 1;
  }
  if (argc < 4 || argc > 7) {
    std::fprintf(
        stderr,
        "usage: glitchmill-variants-bench SOURCE COUNT DECODER [BYTES [WIDTH [SCREENSHOT]]]\n");
    return 2;
  }
  glitchmill::VariantRecipe recipe;
  recipe.SourcePath = argv[1];
  recipe.Corruption.Settings.Count = argc > 4 ? QString(argv[4]).toInt() : 100;
  const int count = QString(argv[2]).toInt();
  const int width = argc > 5 ? QString(argv[5]).toInt() : 160;
  auto dialog = std::make_unique<glitchmill::ui::VariantsDialog>(nullptr, recipe, argv[3]);
  dialog->show();
  dialog->findChild<QSlider*>("ThumbnailSizeSlider")->setValue(width);
  auto& gallery = *qobject_cast<glitchmill::ui::VariantGalleryModel*>(
      dialog->findChild<QListView*>("VariantGallery")->model());

  QElapsedTimer clock;
  qint64 first = -1;
  qint64 all = -1;
  qint64 lastTick = -1;
  qint64 longestGap = 0;
  QTimer ticks;
  ticks.setInterval(5);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (lastTick >= 0) longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
  });
  QObject::connect(&gallery, &QAbstractItemModel::dataChanged, [&] {
    int settled = 0;
    for (int row = 0; row < gallery.rowCount(); ++row)
      settled += !gallery.At(row).Original &&
                 gallery.At(row).Now != glitchmill::ui::VariantGalleryModel::State::Decoding;
    if (first < 0 && settled > 0) first = clock.elapsed();
    if (settled == count && all < 0) {
      all = clock.elapsed();
      QTimer::singleShot(0, &application, &QApplication::quit);
    }
  });
  QTimer::singleShot(0, [&] {
    dialog->findChild<QSpinBox*>("VariantCountField")->setValue(count);
    clock.start();
    ticks.start();
    dialog->findChild<QPushButton*>("MakeButton")->click();
  });
  // Thousands of big variants take minutes on a busy machine.
  QTimer::singleShot(std::max(120000, count * 200), &application, &QApplication::quit);
  application.exec();
  if (argc > 6) dialog->grab().save(argv[6]);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  int shown = 0;
  for (int row = 0; row < gallery.rowCount(); ++row)
    shown += !gallery.At(row).Original &&
             gallery.At(row).Now == glitchmill::ui::VariantGalleryModel::State::Shown;
  // Closing the gallery, as the window's thread waits for it: the dialog and its variants go.
  QElapsedTimer closing;
  closing.start();
  dialog.reset();
  const qint64 closed = closing.elapsed();
  std::printf("%lld %lld %.1f %lld %d %lld\n", static_cast<long long>(first),
              static_cast<long long>(all), usage.ru_maxrss / 1024.0,
              static_cast<long long>(longestGap), shown, static_cast<long long>(closed));
  return all < 0 ? 1 : 0;
}

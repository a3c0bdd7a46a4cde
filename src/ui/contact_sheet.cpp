#include "ui/contact_sheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace glitchmill::ui {
namespace {

constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr int kCaptionLines = 2;

}  // namespace

QImage ContactSheet(const std::vector<ContactSheetTile>& tiles, QSize cell,
                    const QString& heading) {
  const int count = static_cast<int>(tiles.size());
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(count)))));
  const int rows = std::max(1, (count + columns - 1) / columns);
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter measuring(&probe);
  const QFontMetrics metrics = measuring.fontMetrics();
  measuring.end();
  const int line = metrics.height();
  const int headingHeight = line + kGap;
  const QSize step(cell.width() + kGap, cell.height() + kCaptionLines * line + kGap);
  QImage sheet(2 * kMargin + columns * step.width() - kGap,
               2 * kMargin + headingHeight + rows * step.height() - kGap,
               QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(Qt::black);
  painter.drawText(QRect(kMargin, kMargin, sheet.width() - 2 * kMargin, line),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(heading, Qt::ElideMiddle, sheet.width() - 2 * kMargin));
  for (int each = 0; each < count; ++each) {
    const ContactSheetTile& tile = tiles[static_cast<std::size_t>(each)];
    const QPoint corner(kMargin + (each % columns) * step.width(),
                        kMargin + headingHeight + (each / columns) * step.height());
    if (!tile.Picture.isNull()) {
      const QSize fitted = tile.Picture.size().scaled(cell, Qt::KeepAspectRatio);
      const QRect place(corner + QPoint((cell.width() - fitted.width()) / 2,
                                        (cell.height() - fitted.height()) / 2),
                        fitted);
      painter.drawImage(place, tile.Picture);
    }
    const QStringList lines = tile.Caption.split('\n');
    for (int at = 0; at < kCaptionLines && at < lines.size(); ++at) {
      painter.drawText(QRect(corner.x(), corner.y() + cell.height() + at * line, cell.width(), line),
                       Qt::AlignHCenter | Qt::AlignVCenter,
                       metrics.elidedText(lines[at], Qt::ElideMiddle, cell.width()));
    }
  }
  painter.end();
  return sheet;
}

}  // namespace glitchmill::ui

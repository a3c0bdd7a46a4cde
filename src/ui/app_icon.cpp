#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace glitchmill::ui {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(size / 2.0, size / 2.0);
  const double outer = size * 0.46;
  const double inner = size * 0.30;
  const int teeth = 8;
  QPainterPath wheel;
  for (int i = 0; i < teeth * 2; ++i) {
    const double angle = i * std::numbers::pi / teeth;
    // One tooth is shorter: the glitch.
    const double radius = (i % 2 == 0) ? (i == 6 ? outer * 0.8 : outer) : inner;
    const QPointF point(centre.x() + radius * std::cos(angle),
                        centre.y() + radius * std::sin(angle));
    if (i == 0) {
      wheel.moveTo(point);
    } else {
      wheel.lineTo(point);
    }
  }
  wheel.closeSubpath();
  painter.fillPath(wheel, QColor(255, 255, 0));
  painter.setBrush(Qt::black);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, size * 0.1, size * 0.1);
  painter.setBrush(QColor(255, 0, 0));
  painter.drawRect(QRectF(size * 0.62, size * 0.18, size * 0.14, size * 0.06));
  return pixmap;
}

QIcon GlitchmillIcon() {
  QIcon icon;
  for (int size : kIconSizes) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace glitchmill::ui

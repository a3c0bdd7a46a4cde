#include "ui/row_strip.h"

#include <QPainter>
#include <algorithm>

namespace glitchmill::ui {

RowStrip::RowStrip(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip("Where the rows lie in the file");
}

void RowStrip::SetRows(std::vector<std::uint32_t> addresses, std::int64_t fileSize) {
  addresses_ = std::move(addresses);
  fileSize_ = std::max<std::int64_t>(1, fileSize);
  standings_.assign(addresses_.size(), RowStanding::InQuestion);
  update();
}

void RowStrip::SetStandings(std::vector<RowStanding> standings) {
  if (standings.size() != addresses_.size()) return;
  standings_ = std::move(standings);
  update();
}

QColor RowStrip::ColourOf(RowStanding standing) {
  switch (standing) {
    case RowStanding::InQuestion:
      return QColor(0xFF, 0xD7, 0x00);  // the window's yellow
    case RowStanding::RuledOut:
      return QColor(0x60, 0x60, 0x60);
    case RowStanding::Found:
      return QColor(0xFF, 0x30, 0x30);
  }
  return Qt::white;
}

void RowStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), Qt::black);
  painter.setPen(QColor(0xA0, 0xA0, 0xA0));
  painter.drawRect(frame);
  const QRect inside = frame.adjusted(2, 2, -1, -1);
  const double scale = static_cast<double>(inside.width() - 1) / static_cast<double>(fileSize_);
  for (const RowStanding standing :
       {RowStanding::RuledOut, RowStanding::InQuestion, RowStanding::Found}) {
    painter.setPen(ColourOf(standing));
    for (std::size_t row = 0; row < addresses_.size(); ++row) {
      if (standings_[row] != standing) continue;
      const int x = inside.left() + static_cast<int>(static_cast<double>(addresses_[row]) * scale);
      painter.drawLine(x, inside.top(), x, inside.bottom());
    }
  }
}

}  // namespace glitchmill::ui

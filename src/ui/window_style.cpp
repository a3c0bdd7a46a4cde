#include "ui/window_style.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace glitchmill::ui {
namespace {

// The grays of a Windows window's three-dimensional edges; the darkest is lifted off black so
// that it shows on the window's surface.
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kLight(212, 208, 200);
const QColor kHighlight(255, 255, 255);
const QColor kPressedFace(192, 192, 192);

// Two lines on each side: shadow above and left, light below and right, as Windows draws a
// field's sunken edge.
void DrawSunkenEdge(QPainter* painter, const QRect& rect) {
  const QRect r = rect.adjusted(0, 0, -1, -1);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  const auto edge = [&](const QRect& box, const QColor& upper, const QColor& lower) {
    painter->setPen(upper);
    painter->drawLine(box.topLeft(), box.topRight());
    painter->drawLine(box.topLeft(), box.bottomLeft());
    painter->setPen(lower);
    painter->drawLine(box.bottomLeft(), box.bottomRight());
    painter->drawLine(box.topRight(), box.bottomRight());
  };
  edge(r, kShadow, kHighlight);
  edge(r.adjusted(1, 1, -1, -1), kDarkShadow, kLight);
  painter->restore();
}

void DrawCheckIndicator(QPainter* painter, const QStyleOption* option) {
  const QRect r = option->rect;
  const bool pale =
      (option->state & QStyle::State_Sunken) || !(option->state & QStyle::State_Enabled);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->fillRect(r, pale ? kPressedFace : kHighlight);
  DrawSunkenEdge(painter, r);
  if (option->state & (QStyle::State_On | QStyle::State_NoChange)) {
    // Windows' tick: a short stroke down and a long one up, three pixels thick.
    painter->setPen(option->state & QStyle::State_NoChange ? kShadow : QColor(Qt::black));
    const int x = r.x() + (r.width() - 7) / 2;
    const int y = r.y() + (r.height() - 7) / 2;
    for (int thickness = 0; thickness < 3; ++thickness) {
      painter->drawLine(x, y + 2 + thickness, x + 2, y + 4 + thickness);
      painter->drawLine(x + 2, y + 4 + thickness, x + 6, y + thickness);
    }
  }
  painter->restore();
}

void DrawRadioIndicator(QPainter* painter, const QStyleOption* option) {
  const bool pale =
      (option->state & QStyle::State_Sunken) || !(option->state & QStyle::State_Enabled);
  const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(pale ? kPressedFace : kHighlight);
  painter->drawEllipse(r);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(kShadow, 1.5));
  painter->drawArc(r, 45 * 16, 180 * 16);
  painter->setPen(QPen(kLight, 1.5));
  painter->drawArc(r, 225 * 16, 180 * 16);
  if (option->state & QStyle::State_On) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawEllipse(r.center(), r.width() / 6.0, r.height() / 6.0);
  }
  painter->restore();
}

void DrawFocusMark(QPainter* painter, const QStyleOption* option) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1, Qt::DotLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

void DrawEtchedFrame(QPainter* painter, const QRect& rect) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(kShadow);
  painter->drawRect(rect.adjusted(0, 0, -2, -2));
  painter->setPen(kLight);
  painter->drawRect(rect.adjusted(1, 1, -1, -1));
  painter->restore();
}

bool IsPanelShape(int shape) {
  return shape == QFrame::StyledPanel || shape == QFrame::Panel || shape == QFrame::WinPanel;
}

}  // namespace

WindowStyle::WindowStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  switch (element) {
    case PE_PanelLineEdit: {
      painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
      const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
      if (frame != nullptr && frame->lineWidth > 0) DrawSunkenEdge(painter, option->rect);
      return;
    }
    case PE_FrameLineEdit:
    case PE_Frame:
      DrawSunkenEdge(painter, option->rect);
      return;
    case PE_IndicatorCheckBox:
      DrawCheckIndicator(painter, option);
      return;
    case PE_IndicatorRadioButton:
      DrawRadioIndicator(painter, option);
      return;
    case PE_FrameFocusRect:
      DrawFocusMark(painter, option);
      return;
    case PE_FrameGroupBox:
      DrawEtchedFrame(painter, option->rect);
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  if (element == CE_ShapedFrame) {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (frame != nullptr && IsPanelShape(frame->frameShape)) {
      if (frame->lineWidth > 0) DrawSunkenEdge(painter, option->rect);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void WindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control == CC_SpinBox) {
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (spin != nullptr && spin->frame) DrawSunkenEdge(painter, option->rect);
  }
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  switch (metric) {
    case PM_DefaultFrameWidth:
      return 2;
    // The caption close to its box, so that captions sized for Windows' Tahoma fit here too.
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return 2;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 13;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

void PrepareApplicationLook() {
  QApplication::setStyle(new WindowStyle);
  if (QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive)) return;
  const QDir folder(kFreeTahomaFolder);
  for (const QString& file : folder.entryList({"tahoma*.ttf"}, QDir::Files))
    QFontDatabase::addApplicationFont(folder.filePath(file));
}

}  // namespace glitchmill::ui

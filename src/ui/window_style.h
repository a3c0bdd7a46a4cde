#pragma once

#include <QProxyStyle>

namespace glitchmill::ui {

// The window's look on every system: Qt's Fusion style, with the edges a Windows window of this
// kind shows on its black surface. Every field, list and spin box has a sunken edge of grays and
// white, every check box and radio button a white box or circle in either state (black tick or
// dot when chosen), group boxes an etched line, and focus a dotted mark in the text's colour.
//
// Fusion under it on Windows too: the Windows styles draw buttons and fields by the system's
// theme whatever the window's colours (white buttons with yellow text), and lose the group boxes'
// captions on a black surface.
class WindowStyle : public QProxyStyle {
 public:
  WindowStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

// Prepares the application for the window: the style above, and Tahoma, the window's font, where
// the system has none (Wine's free Tahoma has its metrics, so every caption keeps its width).
void PrepareApplicationLook();

// Where that free Tahoma is looked for.
inline constexpr const char* kFreeTahomaFolder = "/usr/share/wine/fonts";

}  // namespace glitchmill::ui

#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace glitchmill::ui {

// A control that does more than its caption says: its object name and the tip naming what a
// double-click on it or a window-wide shortcut does.
struct HiddenFeatureTip {
  const char* ObjectName;
  QString Tip;
};

// Every such control of the main window; the captions stay as they are, the tips tell.
const std::vector<HiddenFeatureTip>& HiddenFeatureTips();
// Gives each control of `window` named in HiddenFeatureTips() its tip.
void AddHiddenFeatureTips(QWidget& window);

}  // namespace glitchmill::ui

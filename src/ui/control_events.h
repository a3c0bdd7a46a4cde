#pragma once

#include <QCheckBox>
#include <QWidget>
#include <functional>

// The events the window's handlers expect, where Qt's own differ.
namespace glitchmill::ui {

// After each double-click on `widget` (a radio button, say), once the widget has handled the
// press and release before it.
void OnDoubleClick(QWidget* widget, std::function<void()> handler);

// On every change of the box's state, whether the user or the program made it.
void OnCheckBoxClick(QCheckBox* box, std::function<void()> handler);

}  // namespace glitchmill::ui

#pragma once

#include <span>
#include <variant>

#include "ui/unit1.h"

namespace glitchmill::ui {

// The field of TForm1 that holds a control; its type says what kind of control it is.
using ControlField =
    std::variant<SurfaceGroupBox * TForm1::*, DoubleClickLabel * TForm1::*, TextField * TForm1::*,
                 HexField * TForm1::*, QPushButton * TForm1::*, QCheckBox * TForm1::*,
                 QRadioButton * TForm1::*, NumericField * TForm1::*, UniformRowView * TForm1::*>;

// One control of the main window: the one place that says what is where.
struct ControlSpec {
  const char* name;
  ControlField field;
  const char* group;             // the group box it sits in; null for a group box
  const char* caption;           // caption, or a field's text at start
  int left, top, width, height;  // within its group box (a group box: within the window)
  int tab;                       // keyboard order within its group (groups: within the window)
  int digits = 0;                // hex fields
  bool on = false;               // check boxes and radio buttons at start
  const char* accessibleName = nullptr;  // fields and lists without a caption of their own
  int fontPixels = 0;                    // a label drawn larger than the window's font
};

std::span<const ControlSpec> MainWindowControls();

// The events the handlers answer, as the controls raise them.
enum class ControlEvent {
  Click,         // a button pressed, by mouse or keyboard
  SurfaceClick,  // a click on a group box's own surface, not on a control in it
  DoubleClick,   // after the control has handled the clicks before it
  Change,        // a field's text changed, by the user or the program
  Toggle,        // a check box's state changed, by the user or the program
  Timer,         // a tick of a timer
  Idle,          // the event loop has nothing left to do (the control is null)
  Shortcut,      // an action's key sequence
};

// One event of one control and the handler it runs. A handler may serve a second control.
struct EventSpec {
  const char* control;  // a control, timer or action of the window; null for the application
  ControlEvent event;
  void (TForm1::*handler)();
};

std::span<const EventSpec> MainWindowEvents();

// The window's actions: reached only by their key sequences.
struct ActionSpec {
  QAction* TForm1::*field;
  const char* name;
  const char* shortcut;
};

std::span<const ActionSpec> MainWindowActions();

}  // namespace glitchmill::ui

#pragma once

#include <span>

namespace glitchmill::ui {

enum class ControlKind {
  GroupBox,
  Label,
  BigLabel,  // the large "-" between two fields
  TextField,
  HexField,
  Button,
  CheckBox,
  RadioButton,
  NumericField,
  List,
};

// One control of the main window: the one place that says what is where.
struct ControlSpec {
  const char* name;
  ControlKind kind;
  const char* group;             // the group box it sits in; null for a group box
  const char* caption;           // caption, or a field's text at start
  int left, top, width, height;  // within its group box (a group box: within the window)
  int tab;                       // keyboard order within its group (groups: within the window)
  int digits = 0;                // hex fields
  bool on = false;               // check boxes and radio buttons at start
  const char* accessibleName = nullptr;  // fields and lists without a caption of their own
};

std::span<const ControlSpec> MainWindowControls();

}  // namespace glitchmill::ui

#include "ui/hidden_feature_tips.h"

#include <QWidget>

namespace glitchmill::ui {
namespace {

const QString kClears = "Double-click: clear the field.";
const QString kDeletes = "Double-click: delete this file (asks first).";
const QString kEditsCell = "Double-click: edit the selected row's cell in this column.";
const QString kScrollsTogether = "Ctrl+S: scroll the three columns together (on/off).";
const QString kAdvancesFocus =
    "Ctrl+F: go on to the next field by itself once this one is full (on/off).";

}  // namespace

const std::vector<HiddenFeatureTip>& HiddenFeatureTips() {
  static const std::vector<HiddenFeatureTip> tips = {
      {"Edit1", kDeletes},
      {"Edit5", kDeletes + "\nCtrl+N: name copies \"corrupt\" + the source's extension instead "
                           "of eight random digits (on/off)."
                           "\nCtrl+A: draw a new random name after every run (on/off)."},
      {"Edit9",
       "Double-click: open the corrupted file with the program associated with its "
       "type."},
      {"Label6",
       "Double-click: choose whether \"Execute\" first ends running copies of the "
       "test program."},
      {"RadioButton1", "Double-click: write random values only from a range of bytes."},
      {"RadioButton3", "Double-click: write a sequence of bytes instead of one value."},
      {"RadioButton10", "Double-click: increase the step by 1."},
      {"RadioButton11", "Double-click: decrease the step by 1."},
      {"RadioButton5", "Double-click: move the address range down by its step."},
      {"RadioButton12", "Double-click: move the address range up by its step."},
      {"Label3", "Double-click: set the step by which the address range moves."},
      {"ListBox1", kEditsCell + "\n" + kScrollsTogether},
      {"ListBox2", kEditsCell + "\n" + kScrollsTogether},
      {"ListBox3", kEditsCell + "\n" + kScrollsTogether},
      {"Edit6", kClears + "\n" + kAdvancesFocus},
      {"Edit7", kClears + "\n" + kAdvancesFocus},
      {"Edit8", kClears + "\n" + kAdvancesFocus},
      {"Edit2", kClears},
      {"Edit3", kClears},
      {"Edit4", kClears},
      {"Edit12", kClears},
      {"Edit13", kClears},
      {"Edit14", kClears},
      {"Edit15", kClears},
      {"Edit16", kClears},
  };
  return tips;
}

void AddHiddenFeatureTips(QWidget& window) {
  for (const HiddenFeatureTip& tip : HiddenFeatureTips()) {
    if (auto* control = window.findChild<QWidget*>(tip.ObjectName)) control->setToolTip(tip.Tip);
  }
}

}  // namespace glitchmill::ui

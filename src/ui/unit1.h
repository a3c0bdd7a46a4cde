#pragma once

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "combos/combination_list.h"
#include "engine/corruption_settings.h"
#include "engine/range_moves.h"
#include "engine/session_state.h"
#include "ui/modal_boxes.h"

namespace glitchmill::ui {

class DoubleClickLabel;
class CombinationTableModel;
class HexField;
class NumericField;
class SelectionListView;
class SurfaceGroupBox;
class TextField;

// The module's state that outlives an event: the session of the core, and the window's own
// toggles. One instance for the life of the program.
struct Unit1State {
  SessionState Session;
  CombinationList Combos;
  bool InputAutoSwitch = false;
  // The program "Execute" launches: the name OpenDialog2 last returned, existing or not.
  std::string TestHostPath;
  bool KillHostOnExecute = false;
};
Unit1State& Unit1();

// The main window. It holds its controls and nothing else; each handler reads the controls it
// needs, calls the core and writes the results back.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  // Handlers, named after their control and event.
  void FormCreate();
  void FormDblClick();
  void GroupBox1Click();
  void Button13Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void CheckBox4Click();
  void CheckBox6Click();
  void Button20Click();
  void Button12Click();
  void Edit1DblClick();
  void Edit5DblClick();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button14Click();
  void Button15Click();
  void ListBox1Click();
  void ListBox2Click();
  void ListBox3Click();
  void ListBox1DblClick();
  void ListBox2DblClick();
  void ListBox3DblClick();
  void Edit6Change();
  void Edit7Change();
  void Edit8Change();
  void Button8Click();
  void Button9Click();
  void Button16Click();
  void Button17Click();
  void Button18Click();
  void Button19Click();
  void Button10Click();
  void Button11Click();
  void Edit9DblClick();
  void Label6DblClick();
  void RadioButton1DblClick();
  void RadioButton3DblClick();
  void Label3DblClick();
  void RadioButton5DblClick();
  void RadioButton12DblClick();
  void Timer1Timer();
  void ApplicationEvents1Idle();
  void Edit12Change();
  void RadioButton10DblClick();
  void RadioButton11DblClick();
  void Button22Click();
  void Button23Click();
  void Action1Execute();
  void Action2Execute();
  void Action3Execute();
  void Action4Execute();

  // Adopts SourcePath: derives the target, shows both paths and measures the source.
  void RefreshSource();

  // The run's settings as the controls hold them now.
  CorruptionSettings ReadCorruptionSettings() const;
  // Red or yellow text of the path fields.
  void PaintPath(QWidget* field, bool completed);

  SurfaceGroupBox* GroupBox1;
  TextField* Edit1;
  TextField* Edit5;
  TextField* Edit9;
  TextField* Edit10;
  TextField* Edit11;
  HexField* Edit2;
  HexField* Edit3;
  HexField* Edit4;
  HexField* Edit6;
  HexField* Edit7;
  HexField* Edit8;
  HexField* Edit12;
  HexField* Edit13;
  HexField* Edit14;
  HexField* Edit15;
  HexField* Edit16;
  NumericField* SpinEdit1;
  NumericField* SpinEdit2;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button20;
  QPushButton* Button21;
  QPushButton* Button13;
  QPushButton* Button22;
  QPushButton* Button23;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox6;
  QCheckBox* CheckBox7;
  QCheckBox* CheckBox8;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton5;
  QRadioButton* RadioButton6;
  QRadioButton* RadioButton7;
  QRadioButton* RadioButton8;
  QRadioButton* RadioButton9;
  QRadioButton* RadioButton10;
  QRadioButton* RadioButton11;
  QRadioButton* RadioButton12;
  DoubleClickLabel* Label5;
  SelectionListView* ListBox1;
  SelectionListView* ListBox2;
  SelectionListView* ListBox3;
  QTimer* Timer1;
  // The three columns' rows, shared by ListBox1, ListBox2 and ListBox3.
  CombinationTableModel* Combos;
  FileDialog OpenDialog1;
  FileDialog SaveDialog1;
  FileDialog OpenDialog3;
  FileDialog OpenDialog2;
  QAction* Action1;
  QAction* Action2;
  QAction* Action3;
  QAction* Action4;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BindEvents();
  template <typename T>
  T* Control(const char* name) const;
  QAction* AddAction(const char* name, const QKeySequence& shortcut, void (TForm1::*handler)());
  void ShowToggle(const char* text, bool on);
  void DeriveTargetIntoEdit5(bool overwriteStep, bool paintRed = true);
  void RefreshSourceReportingFailure();
  void CopyHidingWindow(const std::string& from, const std::string& to);
  void OfferToDelete(TextField* field);
  void EditSelectedCell(CombinationColumn column, const char* title, const char* prompt,
                        int digits);
  void AlignColumnsAndShowWindow();
  void RunBatch(bool apply);
  void MoveRange(RangeMove move);
};

// The program's one window, once created.
extern TForm1* Form1;

}  // namespace glitchmill::ui

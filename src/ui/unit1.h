#pragma once

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "combos/combination_batch.h"
#include "combos/combination_list.h"
#include "engine/corruption_options.h"
#include "engine/corruption_settings.h"
#include "engine/range_moves.h"
#include "engine/session_state.h"
#include "testhost/hosted_program.h"
#include "ui/modal_boxes.h"
#include "ui/uniform_row_view.h"

namespace glitchmill::ui {

struct HuntChoices;

class CombinationTableModel;
class DoubleClickLabel;
class HexField;
class NumericField;
class SurfaceGroupBox;
class TextField;
class WorkDialog;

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

  // Handlers, named after their control and event, by the group box they serve.

  // The window as a whole.
  void FormCreate();
  void FormDblClick();
  void Timer1Timer();
  void ApplicationEvents1Idle();
  void Action1Execute();  // Ctrl+S
  void Action2Execute();  // Ctrl+F
  void Action3Execute();  // Ctrl+N
  void Action4Execute();  // Ctrl+A

  // "Corrupt File"
  void GroupBox1Click();
  void Edit1DblClick();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void CheckBox4Click();

  // "Corruption Settings"
  void RadioButton1DblClick();
  void Button13Click();
  void RadioButton3DblClick();
  void Edit12Change();
  void RadioButton10DblClick();
  void RadioButton11DblClick();
  void Edit5DblClick();
  void Button4Click();

  // "Corruption Addresses"
  void RadioButton5DblClick();
  void RadioButton12DblClick();
  void Label3DblClick();

  // "Address Testing (Hex Old-New-Address Patcher)"
  void ListBox1DblClick();
  void ListBox2DblClick();
  void ListBox3DblClick();
  // The combination list's context menu, and what it offers.
  void ShowCombinationMenu(UniformRowView* list, QPoint position);
  void FindCombinationsThatMatter();
  void ExportPatch();
  void ImportPatch();
  void Edit6Change();
  void Edit7Change();
  void Edit8Change();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button14Click();
  void Button15Click();
  void Button16Click();
  void Button17Click();
  void Button18Click();
  void Button19Click();
  void Button20Click();
  void Button12Click();  // serves Button21, "Corrupted -> Original"
  void Button22Click();
  void Button23Click();

  // "Corrupted File Testing"
  void Label6DblClick();
  void Edit9DblClick();
  void Button10Click();
  void CheckBox6Click();
  void Button11Click();
  // The test program and its texts, as "Corrupted File Testing" sets them.
  TestProgramSetup TestProgram() const;
  // The group's context menu (on the group or on Execute), and the hunt it offers.
  void ShowTestingMenu(QWidget* widget, QPoint position);
  void HuntForFaults();
  // The context menu of "Corrupt File" (on the group or on "Corrupt Selected File..."), and the
  // gallery of variants it offers.
  void ShowCorruptMenu(QWidget* widget, QPoint position);
  // A context menu `show` opens on `group` and on `button` (Menu key, Shift+F10 on the button).
  void AddGroupMenu(QWidget* group, QPushButton* button, void (TForm1::*show)(QWidget*, QPoint));
  void ShowVariants();
  // Loads the combination file at `path` into the list, asking first whether to clear it.
  void LoadCombinationFile(const std::string& path);

  // Adopts SourcePath: derives the target, shows both paths and measures the source.
  void RefreshSource();

  // The run's settings as the controls hold them now.
  CorruptionSettings ReadCorruptionSettings() const;
  // The same with the hidden parameters of the value written: what a hunt's runs corrupt with.
  CorruptionOptions ReadCorruptionOptions() const;
  // Red or yellow text of the path fields.
  void PaintPath(QWidget* field, bool completed);

  // The controls, by group box.

  SurfaceGroupBox* GroupBox1;  // "Corrupt File"
  DoubleClickLabel* Label2;
  TextField* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox8;

  SurfaceGroupBox* GroupBox2;  // "Corruption Settings"
  DoubleClickLabel* Label1;
  NumericField* SpinEdit1;
  QRadioButton* RadioButton1;
  QPushButton* Button13;
  QCheckBox* CheckBox7;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  HexField* Edit12;
  QRadioButton* RadioButton10;
  QRadioButton* RadioButton11;
  HexField* Edit16;
  DoubleClickLabel* Label4;
  TextField* Edit5;
  QPushButton* Button4;
  // Holds Edit12's value for the run; never shown.
  NumericField* SpinEdit2;

  SurfaceGroupBox* GroupBox3;  // "Corruption Addresses"
  QRadioButton* RadioButton4;
  HexField* Edit2;
  QRadioButton* RadioButton5;
  QRadioButton* RadioButton12;
  HexField* Edit3;
  DoubleClickLabel* Label3;
  HexField* Edit4;
  QRadioButton* RadioButton6;
  DoubleClickLabel* Label5;

  SurfaceGroupBox* GroupBox6;  // "Search For Byte"
  QRadioButton* RadioButton7;
  HexField* Edit13;
  QRadioButton* RadioButton8;
  HexField* Edit14;
  DoubleClickLabel* Label8;
  HexField* Edit15;
  QRadioButton* RadioButton9;

  SurfaceGroupBox* GroupBox5;  // "Address Testing (Hex Old-New-Address Patcher)"
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  UniformRowView* ListBox1;
  UniformRowView* ListBox2;
  UniformRowView* ListBox3;
  HexField* Edit6;
  HexField* Edit7;
  HexField* Edit8;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button9;
  QPushButton* Button14;
  QPushButton* Button15;
  QPushButton* Button16;
  QPushButton* Button17;
  QPushButton* Button18;
  QPushButton* Button19;
  QPushButton* Button20;
  QPushButton* Button21;
  QCheckBox* CheckBox5;
  QPushButton* Button22;
  QPushButton* Button23;
  // The three columns' rows and their one selection, shared by ListBox1, ListBox2 and ListBox3.
  CombinationTableModel* Combos;

  SurfaceGroupBox* GroupBox4;  // "Corrupted File Testing"
  DoubleClickLabel* Label6;
  TextField* Edit9;
  QPushButton* Button10;
  DoubleClickLabel* Label7;
  QCheckBox* CheckBox6;
  TextField* Edit10;
  TextField* Edit11;
  QPushButton* Button11;
  QCheckBox* CheckBox9;

  QTimer* Timer1;
  FileDialog OpenDialog1;
  FileDialog SaveDialog1;
  FileDialog OpenDialog3;
  FileDialog OpenDialog2;
  FileDialog PatchDialog;
  FileDialog PatchOpenDialog;
  QAction* Action1;
  QAction* Action2;
  QAction* Action3;
  QAction* Action4;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Made from the layout's tables (main_window_build.cpp).
  void BuildControls();
  void MakeControlsFromTable();
  void WireCombinationLists();
  void SetUpFileDialogs();
  void MakeShortcuts();
  void BindEvents();

  void ShowToggle(const char* text, bool on);
  // Whether deriving the target takes "Overwrite Source" into account (every caller but
  // Button3Click does), and whether Edit5 is painted as a path that was just set.
  enum class OverwriteStep { Included, Left };
  enum class TargetPaint { Repainted, Kept };
  void DeriveTargetIntoEdit5(OverwriteStep overwriteStep,
                             TargetPaint paint = TargetPaint::Repainted);
  void RefreshSourceReportingFailure();
  void CopyHidingWindow(const std::string& from, const std::string& to);
  void OfferToDelete(TextField* field);
  void EditSelectedCell(CombinationColumn column, const char* title, const char* prompt,
                        int digits);
  void AlignColumnsAndShowWindow();
  void RunBatch(BatchDirection direction);
  void MoveRange(RangeMove move);
  // Shows `dialog` (window-modal) as the work the window waits for before it closes. False when
  // the window was closed meanwhile (it is closed now): the caller then does nothing more.
  bool ShowWorkDialog(WorkDialog& dialog);

  // The search, hunt or gallery open, if any.
  WorkDialog* activeWork_ = nullptr;
  // The last hunt's choices, offered again for the session; its output folder only for the same
  // source.
  std::shared_ptr<HuntChoices> lastHunt_;
  std::string lastHuntSource_;
};

// The program's one window, once created.
extern TForm1* Form1;

}  // namespace glitchmill::ui

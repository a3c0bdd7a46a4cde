// Handlers of the test host: choosing the program, executing it on the target, ending
// running copies, opening the target.

#include "ui/unit1.h"

#include <QCheckBox>

#include "common/failure.h"
#include "platform/file_operations.h"
#include "platform/processes.h"
#include "testhost/hosted_program.h"
#include "ui/modal_boxes.h"
#include "ui/text_field.h"

namespace glitchmill::ui {

void TForm1::Button10Click() {
  try {
    if (!Boxes().ChooseFileToOpen(OpenDialog2)) return;
    Unit1().TestHostPath = OpenDialog2.FileName.toStdString();
    if (!Unit1().TestHostPath.empty() && FileExists(Unit1().TestHostPath)) {
      Edit9->setText(OpenDialog2.FileName);
    }
  } catch (...) {
    Boxes().ShowInformation(QString::fromStdString(ErrorReport(CurrentExceptionAsFailure())));
  }
}

TestProgramSetup TForm1::TestProgram() const {
  return {.Program = Unit1().TestHostPath,
          .TextBefore = Edit10->text().toStdString(),
          .TextAfter = Edit11->text().toStdString(),
          .QuoteTarget = CheckBox9->isChecked(),
          .FullPath = CheckBox6->isChecked()};
}

void TForm1::Button11Click() {
  if (Unit1().KillHostOnExecute) TerminateTestProgram(Edit9->text().toStdString());
  const TestProgramSetup program = TestProgram();
  if (!FileExists(program.Program)) return;
  // The target path already is a full path or a bare name, as "Full Path To Corrupted File" says.
  LaunchProgram(program.Program, program.Parameters(Unit1().Session.TargetPath));
}

void TForm1::Edit9DblClick() {
  const std::string& target = Unit1().Session.TargetPath;
  if (target.empty() || Edit1->text().isEmpty()) return;
  // Quotes only matter to a Windows command line; the desktop's opener takes the path itself.
  // The window owns the opening: Windows shows what it has to say over it.
  OpenDocument(target, static_cast<NativeWindow>(winId()));
}

void TForm1::Label6DblClick() {
  Unit1().KillHostOnExecute = Boxes().Confirm("Kill Test Host Application When Click \"Execute\"?");
}

}  // namespace glitchmill::ui

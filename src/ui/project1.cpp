// The Glitchmill window program.

#include <QApplication>

#include "ui/application_texts.h"
#include "ui/unit1.h"
#include "ui/window_style.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(glitchmill::ui::kApplicationTitle);
  glitchmill::ui::PrepareApplicationLook();
  glitchmill::ui::TForm1 form;
  form.show();
  return QApplication::exec();
}

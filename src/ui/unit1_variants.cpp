// The context menu of "Corrupt File", and the gallery of variants it opens: the source and the
// corruption from the form as "Corrupt Selected File..." reads them, a variant's rows back into
// the combination list.

#include <QCoreApplication>
#include <QMenu>

#include "platform/file_operations.h"
#include "ui/modal_boxes.h"
#include "ui/unit1.h"
#include "ui/variants_dialog.h"

namespace glitchmill::ui {
namespace {

// The decoder program, installed beside the window's.
QString DecoderProgram() {
#ifdef _WIN32
  const char* name = "/glitchmill-decoder.exe";
#else
  const char* name = "/glitchmill-decoder";
#endif
  return QCoreApplication::applicationDirPath() + name;
}

}  // namespace

void TForm1::ShowCorruptMenu(QWidget* widget, QPoint position) {
  QMenu menu(this);
  menu.setObjectName("CorruptMenu");
  menu.addAction("Variants...", this, [this] { ShowVariants(); });
  menu.exec(widget->mapToGlobal(position));
}

void TForm1::ShowVariants() {
  SessionState& session = Unit1().Session;
  if (session.SourcePath.empty() || !FileExists(session.SourcePath)) {
    Boxes().ShowInformation("Select a file to corrupt first: each variant damages a copy of it.");
    return;
  }
  VariantRecipe recipe;
  recipe.SourcePath = session.SourcePath;
  recipe.Corruption = ReadCorruptionOptions();
  VariantsDialog dialog(this, std::move(recipe), DecoderProgram());
  if (!ShowWorkDialog(dialog)) return;
  if (!dialog.ChosenRows().empty()) LoadCombinationFile(dialog.ChosenRows());
}

}  // namespace glitchmill::ui

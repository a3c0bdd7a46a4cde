// glitchmill-icon-export FOLDER: writes the program's icon as FOLDER/<n>x<n>/apps/glitchmill.png
// for every size desktops ask for, the layout of the freedesktop icon theme, for installing.

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: glitchmill-icon-export FOLDER\n");
    return 2;
  }
  for (int size : glitchmill::ui::kIconSizes) {
    const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    const QString file = folder + "/glitchmill.png";
    if (!QDir().mkpath(folder) || !glitchmill::ui::DrawIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

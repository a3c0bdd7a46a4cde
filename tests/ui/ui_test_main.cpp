#include <gtest/gtest.h>

#include <QApplication>

#include "ui/window_style.h"

int main(int argc, char** argv) {
  // Window tests run for real, on the screenless platform unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  glitchmill::ui::PrepareApplicationLook();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

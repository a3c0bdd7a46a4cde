#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "ui/control_events.h"

namespace glitchmill::ui {
namespace {

TEST(ControlEventsTest, ACheckBoxReportsEveryChangeOfStateTheProgramsIncluded) {
  QCheckBox box("Box");
  box.show();
  int clicks = 0;
  OnCheckBoxClick(&box, [&] { ++clicks; });
  QTest::mouseClick(&box, Qt::LeftButton);
  box.setChecked(false);
  box.setChecked(false);  // no change, no click
  box.setChecked(true);
  EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace glitchmill::ui

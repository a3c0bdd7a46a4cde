#include "ui/long_work_progress.h"

#include <gtest/gtest.h>

namespace glitchmill::ui {
namespace {

using std::chrono::milliseconds;

TEST(LongWorkProgressTextTest, SaysHowFarAndAboutHowLongIsLeftButNeverZeroSeconds) {
  struct Case {
    std::int64_t done;
    std::int64_t total;
    milliseconds elapsed;
    const char* shown;
  };
  const Case cases[] = {
      {0, 1000, milliseconds(1500), "Saving: 0 of 1,000 rows"},
      {999, 1000, milliseconds(1500), "Saving: 999 of 1,000 rows, less than a second left"},
      {1, 3, milliseconds(2000), "Saving: 1 of 3 rows, about 4 s left"},
      {1, 100, milliseconds(60000), "Saving: 1 of 100 rows, about 1 h 39 min left"},
      {1000, 1000, milliseconds(1500), "Saving: 1,000 of 1,000 rows"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongWorkProgress::ProgressText("Saving", "rows", c.done, c.total, c.elapsed)
                  .toStdString(),
              c.shown);
  }
}

TEST(LongWorkProgressTextTest, ACancelSaysWhatStoppedHowFarItGotAndWhatBecameOfIt) {
  EXPECT_EQ(LongWorkProgress::CancelledText("Saving", "rows", 4096, 1000000, "nothing was saved.")
                .toStdString(),
            "Saving cancelled after 4,096 of 1,000,000 rows: nothing was saved.");
}

}  // namespace
}  // namespace glitchmill::ui

// Many runs in one process, completed and failed mixed, log on: nothing may accumulate.

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/corruption_run.h"
#include "engine/silent_outward_operations.h"
#include "support/open_files.h"
#include "support/process_memory.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

struct Soak {
  testing::TemporaryFolder folder;
  CorruptionSettings settings;
  SessionState state;
  // Keeps nothing, so only the engine's own memory is measured.
  SilentOutwardOperations outward;
  int completed = 0;
  int failed = 0;

  Soak() {
    testing::WriteBytes(folder.File("song.mp3"), testing::CountingBytes(4096));
    state.Random.Seed(7);
    settings.AutoRandomize = false;
    settings.MakeLog = true;
    settings.Count = 50;
  }

  // Three kinds of run in turn: a completed one, one that fails inside the loop, one whose
  // source is gone.
  void Run(int index) {
    state.SourcePath = folder.File(index % 3 == 2 ? "gone.mp3" : "song.mp3");
    state.TargetPath = folder.File("target.mp3");
    settings.ValueMode = index % 3 == 1 ? ValueMode::IncreaseBy : ValueMode::WriteRandom;
    settings.StepText = "g1";  // fails only where the mode needs a step
    (CorruptionRun(settings, state, outward) == RunOutcome::Completed ? completed : failed)++;
  }
};

TEST(CorruptionRunSoakTest, TenThousandMixedRunsKeepNoHandleAndNoMemory) {
  Soak soak;
  // Warm-up: buffers that are made once and then reused are in place before the measurement.
  for (int i = 0; i < 300; ++i) soak.Run(i);
  soak.completed = soak.failed = 0;
  const std::size_t filesBefore = testing::OpenFileCount();
  const std::uint64_t memoryBefore = testing::ResidentBytes();
  for (int i = 0; i < 10000; ++i) soak.Run(i);
  const std::size_t filesAfter = testing::OpenFileCount();
  const std::uint64_t memoryAfter = testing::ResidentBytes();
  std::printf(
      "10000 runs (%d completed, %d failed): open files %zu -> %zu, resident memory "
      "%.1f MiB -> %.1f MiB\n",
      soak.completed, soak.failed, filesBefore, filesAfter, memoryBefore / 1048576.0,
      memoryAfter / 1048576.0);

  EXPECT_EQ(soak.completed, 3334);
  EXPECT_EQ(soak.failed, 6666);
  EXPECT_EQ(filesAfter, filesBefore);
  // A kilobyte kept per run would show as ten megabytes.
  EXPECT_LT(memoryAfter, memoryBefore + 4 * 1048576);
}

}  // namespace
}  // namespace glitchmill

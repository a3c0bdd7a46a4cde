#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/corruption_run.h"
#include "recording_outward_operations.h"
#include "support/open_files.h"
#include "support/temporary_folder.h"

namespace glitchmill::testing {

// A source of 256 counting bytes (byte n holds n), a target name beside it, default settings
// with a fixed seed instead of the clock, and a recording front end.
struct RunScene {
  RunScene() {
    source = folder.File("song.mp3");
    target = folder.File("0A1B2C3D.mp3");
    WriteBytes(source, CountingBytes(256));
    state.SourcePath = source;
    state.TargetPath = target;
    state.Random.Seed(20261216);
    settings.AutoRandomize = false;
    openFilesBefore = OpenFileCount();
  }

  void ExpectNoHandleLeft() const {
    EXPECT_EQ(OpenFileCount(), openFilesBefore) << "a handle leaked";
  }

  RunOutcome Corrupt() { return CorruptionRun(settings, state, outward); }
  std::string Log() const { return ReadText(target + ".log"); }
  std::vector<std::uint8_t> Target() const { return ReadBytes(target); }

  TemporaryFolder folder;
  std::string source;
  std::string target;
  CorruptionSettings settings;
  SessionState state;
  RecordingOutwardOperations outward;
  std::size_t openFilesBefore = 0;
};

class RunFixture : public ::testing::Test, public RunScene {
 protected:
  void TearDown() override { ExpectNoHandleLeft(); }
};

// The log's texts, each entry ending with CR LF.
inline std::string Lines(const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& entry : entries) text += entry + "\r\n";
  return text;
}

}  // namespace glitchmill::testing

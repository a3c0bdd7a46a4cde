#include "engine/corruption_options.h"

namespace glitchmill {

RunOutcome CorruptSeededCopy(const CorruptionOptions& options, const std::string& sourcePath,
                             const std::string& targetPath, std::uint64_t seed,
                             OutwardOperations& outward) {
  SessionState state;
  state.Random.Seed(seed);
  state.SourcePath = sourcePath;
  state.TargetPath = targetPath;
  state.TargetIsPrivate = true;
  state.RandomByteRange = options.RandomByteRange;
  state.ByteSequence = options.ByteSequence;
  CorruptionSettings settings = options.Settings;
  settings.OverwriteSource = false;
  settings.AutoRandomize = false;
  settings.AddCombos = true;
  settings.ClearCombos = true;
  settings.MakeLog = false;
  settings.BatchMode = false;
  return CorruptionRun(settings, state, outward);
}

}  // namespace glitchmill

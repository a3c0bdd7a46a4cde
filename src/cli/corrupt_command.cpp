#include "cli/corrupt_command.h"

#include "cli/console_outward_operations.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "engine/corruption_run.h"
#include "engine/session_state.h"
#include "files/target_naming.h"

namespace glitchmill {

int RunCorruptCommand(const CorruptRequest& request, std::ostream& out, std::ostream& messages) {
  SessionState state;
  CorruptionSettings settings = request.Settings;
  if (request.Seed) {
    state.Random.Seed(*request.Seed);
    settings.AutoRandomize = false;
  } else {
    state.Random.ReseedFromClock();
  }
  state.SourcePath = request.SourcePath;
  state.RandomByteRange = request.RandomByteRange;
  state.ByteSequence = request.ByteSequence;
  state.FixedTargetName = request.FixedTargetName;
  if (request.TargetPath && !settings.OverwriteSource) {
    state.TargetPath = *request.TargetPath;
  } else {
    const TargetNamingOptions naming{true, request.FixedTargetName, settings.OverwriteSource};
    state.TargetPath = DeriveTargetPath(state.SourcePath, naming, true, state.Random);
  }
  // Rows are only worth their memory when they will be written out.
  settings.AddCombos = request.CombosPath.has_value();

  ConsoleOutwardOperations console(messages);
  int status = CorruptionRun(settings, state, console) == RunOutcome::Completed ? kExitCompleted
                                                                                : kExitFailed;
  if (request.CombosPath) {
    try {
      WriteCombinationFile(*request.CombosPath, console.Rows());
    } catch (const Failure& failure) {
      console.ShowMessage(ErrorReport(failure));
      status = kExitFailed;
    }
  }
  out << state.TargetPath << '\n';
  return status;
}

}  // namespace glitchmill

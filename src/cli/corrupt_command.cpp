#include "cli/corrupt_command.h"

#include "cli/console_outward_operations.h"
#include "cli/shared_files.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "engine/corruption_log.h"
#include "engine/corruption_run.h"
#include "engine/session_state.h"

namespace glitchmill {

int RunCorruptCommand(const CorruptRequest& request, std::ostream& out, std::ostream& messages,
                      bool showProgress, const CancelFlag* cancel) {
  SessionState state = StartSession(request.Session);
  // The target of --overwrite is the source on purpose; every other output must be a file of
  // its own.
  std::optional<CommandFile> target;
  if (!request.Session.Overwrite) target = CommandFile{"the target", state.TargetPath};
  std::optional<CommandFile> log;
  if (request.Corruption.Settings.MakeLog)
    log = CommandFile{"the log", CorruptionLog::PathFor(state.TargetPath)};
  std::optional<CommandFile> combos;
  if (request.CombosPath) combos = CommandFile{"the combination file", *request.CombosPath};
  if (!NoSharedFiles({{"the source", state.SourcePath}}, {target, log, combos}, messages))
    return kExitUsage;
  state.RandomByteRange = request.Corruption.RandomByteRange;
  state.ByteSequence = request.Corruption.ByteSequence;
  CorruptionSettings settings = request.Corruption.Settings;
  settings.OverwriteSource = request.Session.Overwrite;
  // A seeded run stays reproducible: nothing reseeds it from the clock.
  settings.AutoRandomize = !request.Session.Seed.has_value();
  // Rows are only worth their memory when they will be written out.
  settings.AddCombos = request.CombosPath.has_value();

  ConsoleOutwardOperations console(messages, showProgress, cancel);
  int status = CorruptionRun(settings, state, console) == RunOutcome::Completed ? kExitCompleted
                                                                                : kExitFailed;
  console.ClearProgress();
  // Stopped by Ctrl+C: what was written stays and the rows so far are still written out.
  if (status == kExitFailed && cancel != nullptr && cancel->Raised()) status = kExitInterrupted;
  if (request.CombosPath) {
    try {
      WriteCombinationFile(*request.CombosPath, console.Rows());
    } catch (const Failure& failure) {
      console.ShowMessage(ErrorReport(failure));
      if (status == kExitCompleted) status = kExitFailed;
    }
  }
  out << state.TargetPath << '\n';
  return status;
}

}  // namespace glitchmill

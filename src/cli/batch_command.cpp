#include "cli/batch_command.h"

#include "cli/chosen_rows.h"
#include "cli/console_outward_operations.h"
#include "cli/corrupt_command.h"

namespace glitchmill {

int RunBatchCommand(const BatchRequest& request, std::ostream& out, std::ostream& messages) {
  CombinationList list;
  if (!LoadCombinationList(request.CombosPath, list, messages)) return kExitFailed;
  const auto rows = ChosenRows(request.Rows, list.RowCount(), messages);
  if (!rows) return kExitUsage;

  SessionState state = StartSession(request.Session);
  CombinationBatch batch;
  batch.Direction = request.Direction;
  batch.NotifyMismatch = request.NotifyMismatch;
  batch.Settings.OverwriteSource = request.Session.Overwrite;
  batch.Settings.AutoRandomize = !request.Session.Seed.has_value();
  ConsoleOutwardOperations console(messages);
  const BatchOutcome outcome = RunCombinationBatch(list, *rows, batch, state, console);
  out << state.TargetPath << '\n';
  return outcome == BatchOutcome::Completed ? kExitCompleted : kExitFailed;
}

}  // namespace glitchmill

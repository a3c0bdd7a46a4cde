#include "cli/batch_command.h"

#include "cli/chosen_rows.h"
#include "cli/console_outward_operations.h"
#include "cli/corrupt_command.h"
#include "cli/shared_files.h"
#include "common/row_names.h"
#include "platform/file_operations.h"

namespace glitchmill {

int RunBatchCommand(const BatchRequest& request, std::ostream& out, std::ostream& messages) {
  SessionState state = StartSession(request.Session);
  std::optional<CommandFile> target;
  if (!request.Session.Overwrite) target = CommandFile{"the target", state.TargetPath};
  if (!NoSharedFiles(
          {{"the source", state.SourcePath}, {"the combination file", request.CombosPath}},
          {target}, messages)) {
    return kExitUsage;
  }
  CombinationList list;
  if (!LoadCombinationList(request.CombosPath, list, messages)) return kExitFailed;
  const auto rows = ChosenRows(request.Rows, list.RowCount(), messages);
  if (!rows) return kExitUsage;
  // Only row 0 makes the target from the source; the other rows write into it as it stands.
  if (!rows->empty() && rows->front() != 0 && !FileExists(state.TargetPath)) {
    messages << "The target \"" << state.TargetPath
             << "\" does not exist: a batch without row 0 writes into the target as it stands, "
                "and only row 0 makes it from the source.\n";
    return kExitFailed;
  }

  CombinationBatch batch;
  batch.Direction = request.Direction;
  batch.NotifyMismatch = request.NotifyMismatch;
  batch.Settings.OverwriteSource = request.Session.Overwrite;
  batch.Settings.AutoRandomize = !request.Session.Seed.has_value();
  ConsoleOutwardOperations console(messages);
  std::vector<std::size_t> failedRows;
  const BatchOutcome outcome = RunCombinationBatch(list, *rows, batch, state, console, &failedRows);
  if (!failedRows.empty()) {
    messages << RowNames(failedRows, true) << (failedRows.size() == 1 ? " was" : " were")
             << " not written into \"" << state.TargetPath
             << "\": " << (failedRows.size() == 1 ? "its" : "their") << " run failed.\n";
  }
  // The path is printed whenever there is a target to look at, written whole or in part.
  if (FileExists(state.TargetPath)) out << state.TargetPath << '\n';
  return outcome == BatchOutcome::Completed && failedRows.empty() ? kExitCompleted : kExitFailed;
}

}  // namespace glitchmill

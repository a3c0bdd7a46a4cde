#include "cli/batch_command.h"

#include "cli/console_outward_operations.h"
#include "cli/corrupt_command.h"
#include "combos/combination_file.h"
#include "common/failure.h"
#include "files/target_naming.h"

namespace glitchmill {

int RunBatchCommand(const BatchRequest& request, std::ostream& out, std::ostream& messages) {
  CombinationList list;
  try {
    CombinationFileReader reader;
    reader.Open(request.CombosPath);
    do {
      list.Append(reader.Read());
    } while (reader.Position() < reader.RecordCount());
    reader.Close();
  } catch (const Failure& failure) {
    messages << ErrorReport(failure) << '\n';
    return kExitFailed;
  }
  if (request.Rows.empty()) {
    list.SetAllSelected(true);
  }
  for (std::size_t row : request.Rows) {
    if (row >= list.RowCount()) {
      messages << "--rows: the file has " << list.RowCount() << " rows, so there is no row " << row
               << '\n';
      return kExitUsage;
    }
    list.SetSelected(row, true);
  }

  SessionState state;
  CombinationBatch batch;
  batch.Direction = request.Direction;
  batch.NotifyMismatch = request.NotifyMismatch;
  batch.Settings.OverwriteSource = request.Overwrite;
  if (request.Seed) {
    state.Random.Seed(*request.Seed);
    batch.Settings.AutoRandomize = false;
  } else {
    state.Random.ReseedFromClock();
  }
  state.SourcePath = request.SourcePath;
  if (request.TargetPath && !request.Overwrite) {
    state.TargetPath = *request.TargetPath;
  } else {
    const TargetNamingOptions naming{true, request.FixedTargetName, request.Overwrite};
    state.TargetPath = DeriveTargetPath(state.SourcePath, naming, true, state.Random);
  }
  ConsoleOutwardOperations console(messages);
  const BatchOutcome outcome = RunCombinationBatch(list, batch, state, console);
  out << state.TargetPath << '\n';
  return outcome == BatchOutcome::Completed ? kExitCompleted : kExitFailed;
}

}  // namespace glitchmill

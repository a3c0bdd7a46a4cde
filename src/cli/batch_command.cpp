#include "cli/batch_command.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "cli/console_outward_operations.h"
#include "cli/corrupt_command.h"
#include "combos/combination_file.h"
#include "common/failure.h"

namespace glitchmill {

int RunBatchCommand(const BatchRequest& request, std::ostream& out, std::ostream& messages) {
  CombinationList list;
  try {
    CombinationFileReader reader;
    ReadCombinationFile(
        reader, request.CombosPath, [] {},
        [&](const Combination& combination) { list.Append(combination); });
  } catch (const Failure& failure) {
    messages << ErrorReport(failure) << '\n';
    return kExitFailed;
  }
  for (std::size_t row : request.Rows) {
    if (row >= list.RowCount()) {
      messages << "--rows: the file has " << list.RowCount() << " rows, so there is no row " << row
               << '\n';
      return kExitUsage;
    }
  }
  // The rows in row order, each once, whatever order --rows gave them in.
  std::vector<std::size_t> rows = request.Rows;
  if (rows.empty()) {
    rows.resize(list.RowCount());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  SessionState state = StartSession(request.Session);
  CombinationBatch batch;
  batch.Direction = request.Direction;
  batch.NotifyMismatch = request.NotifyMismatch;
  batch.Settings.OverwriteSource = request.Session.Overwrite;
  batch.Settings.AutoRandomize = !request.Session.Seed.has_value();
  ConsoleOutwardOperations console(messages);
  const BatchOutcome outcome = RunCombinationBatch(list, rows, batch, state, console);
  out << state.TargetPath << '\n';
  return outcome == BatchOutcome::Completed ? kExitCompleted : kExitFailed;
}

}  // namespace glitchmill

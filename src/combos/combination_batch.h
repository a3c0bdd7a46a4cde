#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "combos/combination_list.h"
#include "engine/corruption_settings.h"
#include "engine/outward_operations.h"
#include "engine/session_state.h"

namespace glitchmill {

enum class BatchDirection {
  Apply,   // write each row's new value, expecting its old value in the file
  Revert,  // write each row's old value, expecting its new value
};

inline constexpr char kBatchProcessingError[] =
    "Batch processing error. Please restart application.";

struct CombinationBatch {
  BatchDirection Direction = BatchDirection::Apply;
  // Warn when the byte a run found differs from the one the row expects.
  bool NotifyMismatch = false;
  // The front end's own settings; each run gets a copy forced to write one byte at one address
  // and record nothing. Only OverwriteSource and AutoRandomize pass through unchanged.
  CorruptionSettings Settings;
};

enum class BatchOutcome { Completed, Failed, Cancelled };

// Writes the rows `rows` of `list` (indices in ascending order, each at most once) into the
// target, one corruption run per row, in row order. Row 0, when taken, runs as an ordinary run:
// a fresh copy of the source first (unless the source itself is overwritten), failures shown.
// Every other row runs in batch mode: into the target as it stands, silently. The byte sequence and
// a new target name after every run are held off for the batch and put back however it ends. A cell
// that does not convert ends the batch with kBatchProcessingError shown; bytes already written stay
// written.
//
// A run that failed (and so may have read nothing) is not checked for a mismatch: the byte it
// would be compared with belongs to an earlier run.
//
// Between rows the batch shows its progress (rows done, of how many) and stops, Cancelled, when
// the front end asks; the rows written so far stay written.
//
// No other Glitchmill run writes the target during the batch: when one does, the batch writes
// nothing, shows why and fails. The rows whose run failed (a batch row's failure is silent) are
// added to `failedRows` when given, in row order; such a batch still counts as Completed.
BatchOutcome RunCombinationBatch(const CombinationList& list, std::span<const std::size_t> rows,
                                 const CombinationBatch& batch, SessionState& state,
                                 OutwardOperations& outward,
                                 std::vector<std::size_t>* failedRows = nullptr);

}  // namespace glitchmill

#include "narrowing/program_trials.h"

#include <future>
#include <thread>

#include "common/failure.h"
#include "platform/native_io.h"
#include "platform/program_run.h"
#include "testhost/hosted_program.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

// How long a judged run waits to see whether its program starts at all before asking.
constexpr auto kStartWait = 300ms;

std::int64_t SourceSize(const std::string& path) {
  const native::OwnedFile file(native::OpenExistingForReading(path));
  return native::FileSize(file.Get(), path);
}

}  // namespace

// A run's folder with its copy of the source, `rows` written.
struct ProgramTrials::DamagedCopy {
  DamagedCopy(ProgramTrials& trials, const RowSubset& rows) : folder(trials.folders_.Take()) {
    WriteTrialCopy(trials.setup_.SourcePath, folder.Copy(), trials.setup_.Rows, rows);
  }

  RunFolders::Lease folder;
};

ProgramTrials::ProgramTrials(ProgramTrialSetup setup, int parallelRuns)
    : setup_(std::move(setup)),
      scratch_("glitchmill-search-"),
      runs_(setup_.Program, setup_.Timeout, setup_.WatchedText, setup_.CopyName, scratch_.Path()),
      folders_(scratch_.Path(), setup_.CopyName) {
  runs_.SetEnvironment(setup_.Environment);
  const std::int64_t size = SourceSize(setup_.SourcePath);
  if (const std::string outside = RowOutsideFile(setup_.Rows, size); !outside.empty())
    throw Failure(kGeneralFailureKind, outside);
  CheckScratchRoom(scratch_.Path(), size, parallelRuns);
}

TrialOutcome ProgramTrials::Run(const RowSubset& rows, const CancelFlag& cancel) {
  const DamagedCopy copy(*this, rows);
  // A run let go while its copy was made never starts the program.
  if (cancel.Raised()) return TrialOutcome{};
  return runs_.Run(copy.folder.Path(), copy.folder.Copy(), cancel);
}

ReadTrial ProgramTrials::RunRead(const RowSubset& rows, const CancelFlag& cancel) {
  const DamagedCopy copy(*this, rows);
  if (cancel.Raised()) return {};
  return runs_.RunRead(copy.folder.Path(), copy.folder.Copy(), cancel);
}

TrialOutcome ProgramTrials::RunJudged(const RowSubset& rows,
                                      const std::function<TrialOutcome::Answer()>& ask) {
  const DamagedCopy copy(*this, rows);
  const ProgramRunRequest request = runs_.RequestFor(copy.folder.Path(), copy.folder.Copy());
  CancelFlag answered;
  std::future<ProgramResult> program =
      std::async(std::launch::async, [&] { return RunProgram(request, &answered); });
  if (program.wait_for(kStartWait) == std::future_status::ready) {
    const ProgramResult early = program.get();
    OutcomeOfProgram(early, setup_.Program.Program);  // throws when it never started
    TrialOutcome outcome;
    outcome.kind = TrialOutcome::Kind::Judged;
    outcome.answer = ask();
    return outcome;
  }
  TrialOutcome outcome;
  outcome.kind = TrialOutcome::Kind::Judged;
  try {
    outcome.answer = ask();
  } catch (...) {
    answered.Raise();
    program.wait();
    throw;
  }
  answered.Raise();
  program.wait();
  return outcome;
}

}  // namespace glitchmill

#include "narrowing/program_trials.h"

#include <future>
#include <thread>

#include "common/failure.h"
#include "platform/native_io.h"
#include "platform/processes.h"
#include "platform/program_run.h"
#include "testhost/test_host.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

// How long a judged run waits to see whether its program starts at all before asking.
constexpr auto kStartWait = 300ms;

std::int64_t SourceSize(const std::string& path) {
  const native::OwnedFile file(native::OpenExistingForReading(path));
  return native::FileSize(file.Get(), path);
}

std::string MegabytesText(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

TrialOutcome OutcomeOf(const ProgramResult& result, const std::string& program) {
  TrialOutcome outcome;
  outcome.OutputContained = result.OutputContained;
  outcome.Code = result.Code;
  switch (result.Ending) {
    case ProgramEnding::Exited:
    case ProgramEnding::Cancelled:
      outcome.kind = TrialOutcome::Kind::Exited;
      break;
    case ProgramEnding::Crashed:
      outcome.kind = TrialOutcome::Kind::Crashed;
      break;
    case ProgramEnding::TimedOut:
      outcome.kind = TrialOutcome::Kind::Hung;
      break;
    case ProgramEnding::NotStarted:
      throw Failure(kGeneralFailureKind, "Cannot start " + program + ": " + result.Failure);
  }
  return outcome;
}

}  // namespace

// The folder of one run, with the damaged copy in it; removed with whatever the program left.
struct ProgramTrials::RunFolder {
  RunFolder(ProgramTrials& trials, const RowSubset& rows)
      : path(trials.scratch_.Path() + "/run-" + std::to_string(trials.nextRun_++)) {
    if (!MakeFolder(path)) throw Failure(kInOutErrorKind, "Cannot create the folder " + path);
    const ProgramTrialSetup& setup = trials.setup_;
    copy = path + "/" + setup.CopyName;
    WriteCopyWithRows(setup.SourcePath, copy, setup.Rows, rows);
    request.Program = trials.programPath_;
    request.Parameters = setup.Program.Parameters(setup.Program.FullPath ? copy : setup.CopyName);
    request.WorkingFolder = path;
    request.WatchedText = setup.WatchedText;
  }
  ~RunFolder() { RemoveFolderTree(path); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  std::string path;
  std::string copy;
  ProgramRunRequest request;
};

ProgramTrials::ProgramTrials(ProgramTrialSetup setup, int parallelRuns)
    : setup_(std::move(setup)),
      // Found before any run moves into its folder: "./parser" means the one here.
      programPath_(ResolveProgramPath(setup_.Program.Program)),
      scratch_("glitchmill-search-") {
  // Windows programs split their command line at quotes: a quoted path cannot hold one.
  if (setup_.Program.QuoteTarget) {
    const bool inName = setup_.CopyName.find('"') != std::string::npos;
    if (inName || (setup_.Program.FullPath && scratch_.Path().find('"') != std::string::npos)) {
      throw Failure(kGeneralFailureKind,
                    (inName ? "The target's name \"" + setup_.CopyName
                            : "The scratch folder's path \"" + scratch_.Path()) +
                        "\" holds a double quote, which a path in quotes cannot pass to the test "
                        "program: the test copies could not be named to it. Choose another name, "
                        "or pass it without quotes.");
    }
  }
  const std::int64_t size = SourceSize(setup_.SourcePath);
  if (const std::string outside = RowOutsideFile(setup_.Rows, size); !outside.empty())
    throw Failure(kGeneralFailureKind, outside);
  const auto copies = static_cast<std::uint64_t>(std::max(1, parallelRuns));
  const std::optional<std::uint64_t> free = FreeSpaceAt(scratch_.Path());
  if (free && *free / copies < static_cast<std::uint64_t>(size)) {
    throw Failure(kInOutErrorKind, "The scratch folder " + scratch_.Path() + " has " +
                                       MegabytesText(*free) + " free, too little for " +
                                       std::to_string(copies) +
                                       (copies == 1 ? " copy" : " copies") + " of the source (" +
                                       MegabytesText(static_cast<std::uint64_t>(size)) + " each).");
  }
}

TrialOutcome ProgramTrials::Run(const RowSubset& rows, const CancelFlag& cancel) {
  RunFolder folder(*this, rows);
  // A run let go while its copy was made never starts the program.
  if (cancel.Raised()) return TrialOutcome{};
  folder.request.Timeout = setup_.Timeout;
  return OutcomeOf(RunProgram(folder.request, &cancel), setup_.Program.Program);
}

TrialOutcome ProgramTrials::RunJudged(const RowSubset& rows,
                                      const std::function<TrialOutcome::Answer()>& ask) {
  RunFolder folder(*this, rows);
  CancelFlag answered;
  std::future<ProgramResult> program =
      std::async(std::launch::async, [&] { return RunProgram(folder.request, &answered); });
  if (program.wait_for(kStartWait) == std::future_status::ready) {
    const ProgramResult early = program.get();
    OutcomeOf(early, setup_.Program.Program);  // throws when it never started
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

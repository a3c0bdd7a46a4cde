#include "narrowing/program_runs_on_copies.h"

#include <algorithm>

#include "common/failure.h"
#include "platform/processes.h"
#include "platform/scratch_folder.h"

namespace glitchmill {
namespace {

std::string MegabytesText(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

}  // namespace

TestProgramRuns::TestProgramRuns(TestProgramSetup program,
                                 std::optional<std::chrono::milliseconds> timeout,
                                 std::string watchedText, const std::string& copyName,
                                 const std::string& scratchPath)
    : program_(std::move(program)),
      programPath_(ResolveProgramPath(program_.Program)),
      timeout_(timeout),
      watchedText_(std::move(watchedText)),
      copyName_(copyName) {
  if (!program_.QuoteTarget) return;
  const bool inName = copyName.find('"') != std::string::npos;
  if (inName || (program_.FullPath && scratchPath.find('"') != std::string::npos)) {
    throw Failure(kGeneralFailureKind,
                  (inName ? "The target's name \"" + copyName
                          : "The scratch folder's path \"" + scratchPath) +
                      "\" holds a double quote, which a path in quotes cannot pass to the test "
                      "program: the test copies could not be named to it. Choose another name, "
                      "or pass it without quotes.");
  }
}

ProgramRunRequest TestProgramRuns::RequestFor(const std::string& folder,
                                              const std::string& copy) const {
  ProgramRunRequest request;
  request.Program = programPath_;
  request.Parameters = program_.Parameters(program_.FullPath ? copy : copyName_);
  request.WorkingFolder = folder;
  request.WatchedText = watchedText_;
  request.Environment = environment_;
  return request;
}

TrialOutcome TestProgramRuns::Run(const std::string& folder, const std::string& copy,
                                  const CancelFlag& cancel) const {
  ProgramRunRequest request = RequestFor(folder, copy);
  request.Timeout = timeout_;
  return OutcomeOfProgram(RunProgram(request, &cancel), program_.Program);
}

ReadTrial TestProgramRuns::RunRead(const std::string& folder, const std::string& copy,
                                   const CancelFlag& cancel) const {
  // Enough of the end of its output for a sanitizer's summary after its report.
  constexpr std::size_t kReportTail = 64 * 1024;
  ProgramRunRequest request = RequestFor(folder, copy);
  request.Timeout = timeout_;
  request.ReadStacks = true;
  request.KeptOutput = kReportTail;
  ProgramResult result = RunProgram(request, &cancel);
  ReadTrial trial;
  trial.Outcome = OutcomeOfProgram(result, program_.Program);
  trial.Stack = std::move(result.Stack);
  trial.Output = std::move(result.Output);
  trial.StacksUnavailable = std::move(result.StacksUnavailable);
  return trial;
}

TrialOutcome OutcomeOfProgram(const ProgramResult& result, const std::string& program) {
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

}  // namespace glitchmill

namespace glitchmill {

void CheckScratchRoom(const std::string& scratchPath, std::int64_t copySize, int copies) {
  const auto count = static_cast<std::uint64_t>(std::max(1, copies));
  const auto size = static_cast<std::uint64_t>(copySize);
  const std::optional<std::uint64_t> free = FreeSpaceAt(scratchPath);
  if (!free || *free / count >= size) return;
  throw Failure(kInOutErrorKind, "The scratch folder " + scratchPath + " has " +
                                     MegabytesText(*free) + " free, too little for " +
                                     std::to_string(count) + (count == 1 ? " copy" : " copies") +
                                     " of the source (" + MegabytesText(size) + " each).");
}

}  // namespace glitchmill

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cancel_flag.h"
#include "narrowing/trial_outcome.h"
#include "platform/program_run.h"
#include "testhost/hosted_program.h"

namespace glitchmill {

// A test run traced for where it crashed or hung.
struct ReadTrial {
  TrialOutcome Outcome;
  StackReading Stack;  // see ProgramResult::Stack
  std::string Output;  // the last of its output, where a sanitizer's report is
  std::string StacksUnavailable;
};

// The test program as every test run starts it, on a damaged copy in a folder of the run's own,
// which is the program's working folder. The program is found once, before any run moves into
// its folder, so "./parser" means the one here.
class TestProgramRuns {
 public:
  // `copyName` is the copies' file name, `scratchPath` the folder their folders are made in.
  // Throws a Failure when a quoted path to a copy would hold a double quote (Windows programs
  // split their command line at quotes, so such a path cannot be passed).
  TestProgramRuns(TestProgramSetup program, std::optional<std::chrono::milliseconds> timeout,
                  std::string watchedText, const std::string& copyName,
                  const std::string& scratchPath);

  // Variables every run gets in its environment over this process's own.
  void SetEnvironment(std::vector<std::pair<std::string, std::string>> environment) {
    environment_ = std::move(environment);
  }

  // The program's start on `copy` (a file named copyName in `folder`), without a timeout.
  ProgramRunRequest RequestFor(const std::string& folder, const std::string& copy) const;
  // One run, waited for until the program ends, hangs (the timeout) or `cancel` is raised (then
  // it reads as an exit). Throws a Failure ("Cannot start PROGRAM: why") when it cannot start.
  TrialOutcome Run(const std::string& folder, const std::string& copy,
                   const CancelFlag& cancel) const;
  // The same, traced: where it crashed or hung is read from the run itself.
  ReadTrial RunRead(const std::string& folder, const std::string& copy,
                    const CancelFlag& cancel) const;

  const TestProgramSetup& Program() const { return program_; }
  const std::optional<std::chrono::milliseconds>& Timeout() const { return timeout_; }

 private:
  TestProgramSetup program_;
  std::string programPath_;
  std::optional<std::chrono::milliseconds> timeout_;
  std::string watchedText_;
  std::string copyName_;
  std::vector<std::pair<std::string, std::string>> environment_;
};

// Throws a Failure saying so when the volume of the scratch folder `scratchPath` has no room for
// `copies` copies of `copySize` bytes at once.
void CheckScratchRoom(const std::string& scratchPath, std::int64_t copySize, int copies);

// The outcome of a finished program run as a test run reads it; throws a Failure naming
// `program` when it never started.
TrialOutcome OutcomeOfProgram(const ProgramResult& result, const std::string& program);

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "narrowing/trial_outcome.h"

namespace glitchmill {

// Whether a test run showed what the search is after.
enum class Verdict {
  Shows,        // the run gave the outcome
  DoesNotShow,  // it did not
  Undecided,    // nobody could tell (the user's "Can't tell"); never taken as evidence
};

// What counts as "it still happens".
class OutcomeRule {
 public:
  enum class Kind {
    Same,     // the outcome that all the rows give
    Crash,    // any crash
    Hang,     // still running at the timeout
    NonZero,  // it exited with a code other than 0
    Exit,     // it exited with code ExitCode
    Output,   // its output contained Text
    Judged,   // the user said so
  };

  static OutcomeRule Same() { return OutcomeRule(Kind::Same); }
  static OutcomeRule Crash() { return OutcomeRule(Kind::Crash); }
  static OutcomeRule Hang() { return OutcomeRule(Kind::Hang); }
  static OutcomeRule NonZero() { return OutcomeRule(Kind::NonZero); }
  static OutcomeRule Exit(std::uint32_t code);
  // `text` not empty.
  static OutcomeRule Output(std::string text);
  static OutcomeRule Judged() { return OutcomeRule(Kind::Judged); }
  // "same", "crash", "hang", "nonzero", "exit:N" (N a decimal code, or 0x and hexadecimal
  // digits for a Windows code), "output:TEXT" (TEXT not empty); none for anything else.
  static std::optional<OutcomeRule> Parse(std::string_view text);

  Kind kind() const { return kind_; }
  // The text a run's output is searched for; empty unless kind() is Output.
  const std::string& WatchedText() const { return text_; }
  // "the same outcome as with all rows", "a crash", "a hang", "a non-zero exit code",
  // "exit code N", "output containing \"TEXT\"", "the user's yes".
  std::string Describe() const;

  // Same takes the outcome that all the rows gave as its reference before anything is classified.
  void SetReference(const TrialOutcome& allRows) { reference_ = allRows; }
  Verdict Classify(const TrialOutcome& outcome) const;

 private:
  explicit OutcomeRule(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::uint32_t exitCode_ = 0;
  std::string text_;
  std::optional<TrialOutcome> reference_;
};

}  // namespace glitchmill

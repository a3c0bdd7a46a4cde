#include "narrowing/outcome_rule.h"

#include <charconv>

namespace glitchmill {
namespace {

std::optional<std::uint32_t> ParseCode(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return code;
}

}  // namespace

OutcomeRule OutcomeRule::Exit(std::uint32_t code) {
  OutcomeRule rule(Kind::Exit);
  rule.exitCode_ = code;
  return rule;
}

OutcomeRule OutcomeRule::Output(std::string text) {
  OutcomeRule rule(Kind::Output);
  rule.text_ = std::move(text);
  return rule;
}

std::optional<OutcomeRule> OutcomeRule::Parse(std::string_view text) {
  if (text == "same") return Same();
  if (text == "crash") return Crash();
  if (text == "hang") return Hang();
  if (text == "nonzero") return NonZero();
  if (text.starts_with("exit:")) {
    const auto code = ParseCode(text.substr(5));
    if (!code) return std::nullopt;
    return Exit(*code);
  }
  if (text.starts_with("output:") && text.size() > 7) return Output(std::string(text.substr(7)));
  return std::nullopt;
}

std::string OutcomeRule::Describe() const {
  switch (kind_) {
    case Kind::Same:
      return "the same outcome as with all rows";
    case Kind::Crash:
      return "a crash";
    case Kind::Hang:
      return "a hang";
    case Kind::NonZero:
      return "a non-zero exit code";
    case Kind::Exit:
      return "exit code " + std::to_string(exitCode_);
    case Kind::Output:
      return "output containing \"" + text_ + "\"";
    case Kind::Judged:
      return "the user's yes";
  }
  return {};
}

Verdict OutcomeRule::Classify(const TrialOutcome& outcome) const {
  using OutcomeKind = TrialOutcome::Kind;
  const auto shows = [](bool condition) {
    return condition ? Verdict::Shows : Verdict::DoesNotShow;
  };
  switch (kind_) {
    case Kind::Same:
      return shows(reference_ && outcome.SameAs(*reference_));
    case Kind::Crash:
      return shows(outcome.kind == OutcomeKind::Crashed);
    case Kind::Hang:
      return shows(outcome.kind == OutcomeKind::Hung);
    case Kind::NonZero:
      return shows(outcome.kind == OutcomeKind::Exited && outcome.Code != 0);
    case Kind::Exit:
      return shows(outcome.kind == OutcomeKind::Exited && outcome.Code == exitCode_);
    case Kind::Output:
      return shows(outcome.OutputContained);
    case Kind::Judged:
      if (outcome.kind != OutcomeKind::Judged) return Verdict::Undecided;
      if (outcome.answer == TrialOutcome::Answer::Yes) return Verdict::Shows;
      if (outcome.answer == TrialOutcome::Answer::No) return Verdict::DoesNotShow;
      return Verdict::Undecided;
  }
  return Verdict::Undecided;
}

}  // namespace glitchmill

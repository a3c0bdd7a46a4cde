#include "hunt/counting_rules.h"

#include <algorithm>

namespace glitchmill {
namespace {

constexpr char kOutputPrefix[] = "output:";

// "crash,hang,output:a,b" -> "crash", "hang", "output:a,b".
std::vector<std::string> SplitRules(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    if (text.compare(start, sizeof kOutputPrefix - 1, kOutputPrefix) == 0) {
      parts.push_back(text.substr(start));
      break;
    }
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool Counts(const OutcomeRule& rule, const TrialOutcome& outcome) {
  return rule.Classify(outcome) == Verdict::Shows;
}

}  // namespace

CountingRules CountingRules::Default() {
  std::string unused;
  return *Parse({"crash,hang"}, unused);
}

std::optional<CountingRules> CountingRules::Parse(const std::vector<std::string>& texts,
                                                  std::string& problem) {
  if (texts.empty()) return Default();
  CountingRules rules;
  for (const std::string& text : texts) {
    for (const std::string& part : SplitRules(text)) {
      const std::optional<OutcomeRule> rule = OutcomeRule::Parse(part);
      const bool allowed = rule && rule->kind() != OutcomeRule::Kind::Same &&
                           rule->kind() != OutcomeRule::Kind::Judged;
      if (!allowed) {
        problem = "not one of crash, hang, nonzero, exit:N, output:TEXT: \"" + part + "\"";
        return std::nullopt;
      }
      if (rule->kind() == OutcomeRule::Kind::Output && !rules.WatchedText().empty()) {
        problem = "only one output:TEXT can be watched for";
        return std::nullopt;
      }
      if (std::find(rules.texts_.begin(), rules.texts_.end(), part) != rules.texts_.end()) continue;
      rules.rules_.push_back(*rule);
      rules.texts_.push_back(part);
    }
  }
  std::sort(rules.texts_.begin(), rules.texts_.end());
  return rules;
}

std::optional<FindingOutcome> CountingRules::Classify(const TrialOutcome& outcome) const {
  const auto any = [&](std::initializer_list<OutcomeRule::Kind> kinds) {
    return std::any_of(rules_.begin(), rules_.end(), [&](const OutcomeRule& rule) {
      return std::find(kinds.begin(), kinds.end(), rule.kind()) != kinds.end() &&
             Counts(rule, outcome);
    });
  };
  using Kind = OutcomeRule::Kind;
  if (any({Kind::Crash})) return FindingOutcome{FindingKind::Crash, outcome.Code};
  if (any({Kind::Hang})) return FindingOutcome{FindingKind::Hang, std::nullopt};
  if (any({Kind::NonZero, Kind::Exit})) return FindingOutcome{FindingKind::Exit, outcome.Code};
  if (any({Kind::Output})) {
    const bool hung = outcome.kind == TrialOutcome::Kind::Hung;
    return FindingOutcome{FindingKind::Output, hung ? std::nullopt : std::optional(outcome.Code)};
  }
  return std::nullopt;
}

std::string CountingRules::WatchedText() const {
  for (const OutcomeRule& rule : rules_)
    if (!rule.WatchedText().empty()) return rule.WatchedText();
  return {};
}

std::string CountingRules::Describe() const {
  std::string text;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (i > 0) text += i + 1 == rules_.size() ? " or " : ", ";
    text += rules_[i].Describe();
  }
  return text;
}

}  // namespace glitchmill

#include "narrowing/trial_outcome.h"

#include "hex/hex_text.h"

namespace glitchmill {

bool TrialOutcome::SameAs(const TrialOutcome& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Exited:
    case Kind::Crashed:
      return Code == other.Code;
    case Kind::Hung:
      return true;
    case Kind::Judged:
      return answer == other.answer;
  }
  return false;
}

std::string DescribeOutcome(const TrialOutcome& outcome) {
  switch (outcome.kind) {
    case TrialOutcome::Kind::Exited:
      return "exited with code " + std::to_string(outcome.Code);
    case TrialOutcome::Kind::Crashed:
#ifdef _WIN32
      return "crashed (exception " + FormatHex(static_cast<std::int64_t>(outcome.Code), 8) + ")";
#else
      return "crashed (signal " + std::to_string(outcome.Code) + ")";
#endif
    case TrialOutcome::Kind::Hung:
      return "hung";
    case TrialOutcome::Kind::Judged:
      switch (outcome.answer) {
        case TrialOutcome::Answer::Yes:
          return "was judged: it does";
        case TrialOutcome::Answer::No:
          return "was judged: it does not";
        case TrialOutcome::Answer::CannotTell:
          return "was judged: can't tell";
      }
  }
  return {};
}

}  // namespace glitchmill

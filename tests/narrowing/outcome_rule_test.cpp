#include "narrowing/outcome_rule.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

TEST(OutcomeRuleTest, ParsesWhatTheCommandLineTakesAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::string> described;  // none: refused
  };
  const Case cases[] = {
      {"same", "the same outcome as with all rows"},
      {"crash", "a crash"},
      {"hang", "a hang"},
      {"nonzero", "a non-zero exit code"},
      {"exit:3", "exit code 3"},
      {"exit:0xC0000005", "exit code 3221225477"},
      {"exit:0X1f", "exit code 31"},
      {"output:BOOM here", "output containing \"BOOM here\""},
      {"exit:", std::nullopt},
      {"exit:-1", std::nullopt},
      {"exit:3x", std::nullopt},
      {"exit:0x", std::nullopt},
      {"exit:4294967296", std::nullopt},
      {"output:", std::nullopt},
      {"Crash", std::nullopt},
      {"crash ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<OutcomeRule> rule = OutcomeRule::Parse(c.text);
    ASSERT_EQ(rule.has_value(), c.described.has_value());
    if (rule) EXPECT_EQ(rule->Describe(), *c.described);
  }
  EXPECT_EQ(OutcomeRule::Parse("output:BOOM")->WatchedText(), "BOOM");
}

TEST(OutcomeRuleTest, ClassifiesEachOutcome) {
  const TrialOutcome exited3{TrialOutcome::Kind::Exited, 3};
  const TrialOutcome crashed{TrialOutcome::Kind::Crashed, 11};
  const TrialOutcome hung{TrialOutcome::Kind::Hung, 0};
  TrialOutcome printed{TrialOutcome::Kind::Exited, 0};
  printed.OutputContained = true;
  TrialOutcome judgedYes{TrialOutcome::Kind::Judged};
  judgedYes.answer = TrialOutcome::Answer::Yes;
  TrialOutcome cannotTell{TrialOutcome::Kind::Judged};

  constexpr Verdict S = Verdict::Shows;
  constexpr Verdict N = Verdict::DoesNotShow;
  constexpr Verdict U = Verdict::Undecided;
  struct Case {
    OutcomeRule rule;
    Verdict exited3, crashed, hung, printed;
  };
  OutcomeRule same = OutcomeRule::Same();
  same.SetReference(exited3);
  const Case cases[] = {
      {same, S, N, N, N},
      {OutcomeRule::Crash(), N, S, N, N},
      {OutcomeRule::Hang(), N, N, S, N},
      {OutcomeRule::NonZero(), S, N, N, N},
      {OutcomeRule::Exit(3), S, N, N, N},
      {OutcomeRule::Output("BOOM"), N, N, N, S},
      {OutcomeRule::Judged(), U, U, U, U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule.Describe());
    EXPECT_EQ(c.rule.Classify(exited3), c.exited3);
    EXPECT_EQ(c.rule.Classify(crashed), c.crashed);
    EXPECT_EQ(c.rule.Classify(hung), c.hung);
    EXPECT_EQ(c.rule.Classify(printed), c.printed);
  }
  EXPECT_EQ(OutcomeRule::Judged().Classify(judgedYes), S);
  EXPECT_EQ(OutcomeRule::Judged().Classify(cannotTell), U);
  EXPECT_EQ(OutcomeRule::Same().Classify(exited3), N) << "no reference yet: nothing is the same";
}

}  // namespace
}  // namespace glitchmill

#include "cli/duration_text.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

TEST(DurationTextTest, ReadsSecondsMinutesAndHoursAndNothingElse) {
  using std::chrono::milliseconds;
  const std::pair<const char*, std::optional<milliseconds>> cases[] = {
      {"90", milliseconds(90000)},     {"90s", milliseconds(90000)},
      {"0.5s", milliseconds(500)},     {"5m", milliseconds(300000)},
      {"1.5h", milliseconds(5400000)}, {"8784h", milliseconds(8784LL * 3600000)},
      {"", std::nullopt},              {"s", std::nullopt},
      {"0", std::nullopt},             {"0.0001", std::nullopt},
      {"-5", std::nullopt},            {"+5", std::nullopt},
      {" 5", std::nullopt},            {"5 m", std::nullopt},
      {"5x", std::nullopt},            {"0x10", std::nullopt},
      {"1e3", std::nullopt},           {"8785h", std::nullopt},
      {"1.2.3", std::nullopt},         {"soon", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDuration(text), expected);
  }
}

}  // namespace
}  // namespace glitchmill

#include <gtest/gtest.h>

#include "platform/processes.h"

namespace glitchmill {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLineTest, FollowsTheWindowsRules) {
  struct Case {
    const char* line;
    Args arguments;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"-play \"C:\\data\\a b.mp3\" -full", {"-play", "C:\\data\\a b.mp3", "-full"}},
      {"a\tb", {"a", "b"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"/home/me/a b.bin", {"/home/me/a", "b.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
  }
}

}  // namespace
}  // namespace glitchmill

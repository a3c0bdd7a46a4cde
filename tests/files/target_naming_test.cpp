#include "files/target_naming.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace glitchmill {
namespace {

struct NamingCase {
  bool fullPath;
  bool fixedName;
  bool overwrite;
  bool overwriteStep;
  const char* expected;  // a regular expression; [0-9A-F]{8} stands for the random name
};

TEST(DeriveTargetPathTest, FollowsEveryCombinationOfTheOptions) {
  const NamingCase cases[] = {
      {true, false, false, true, "/data/[0-9A-F]{8}\\.mp3"},
      {true, true, false, true, "/data/corrupt\\.mp3"},
      {true, false, true, true, "/data/song\\.mp3"},
      {true, true, true, true, "/data/song\\.mp3"},
      {false, false, false, true, "[0-9A-F]{8}\\.mp3"},
      {false, true, false, true, "corrupt\\.mp3"},
      {false, false, true, true, "song\\.mp3"},
      {false, true, true, true, "song\\.mp3"},
      // Without the overwrite step ("New Random FileName"), overwriting plays no part.
      {true, false, true, false, "/data/[0-9A-F]{8}\\.mp3"},
      {true, true, true, false, "/data/corrupt\\.mp3"},
  };
  RandomGenerator random(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string target = DeriveTargetPath(
        "/data/song.mp3", {c.fullPath, c.fixedName, c.overwrite}, c.overwriteStep, random);
    EXPECT_TRUE(std::regex_match(target, std::regex(c.expected))) << target;
  }
}

TEST(DeriveTargetPathTest, TakesTheExtensionFromTheNameOnly) {
  RandomGenerator random(2);
  const TargetNamingOptions fixed{true, true, false};
  EXPECT_EQ(DeriveTargetPath("/data/readme", fixed, true, random), "/data/corrupt");
  EXPECT_EQ(DeriveTargetPath("/old.data/readme", fixed, true, random), "/old.data/corrupt");
  EXPECT_EQ(DeriveTargetPath("/data/a.tar.gz", fixed, true, random), "/data/corrupt.gz");
  EXPECT_EQ(DeriveTargetPath("a.tar.gz", fixed, true, random), "corrupt.gz");
  const std::string random_name = DeriveTargetPath("/old.data/readme", {}, true, random);
  EXPECT_TRUE(std::regex_match(random_name, std::regex("/old\\.data/[0-9A-F]{8}"))) << random_name;
}

TEST(DeriveTargetPathTest, DrawsAFreshNameEachTimeAndTheSameOnesFromTheSameSeed) {
  RandomGenerator first(3);
  RandomGenerator second(3);
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    const std::string name = DeriveTargetPath("/d/s.bin", {}, true, first);
    EXPECT_EQ(name, DeriveTargetPath("/d/s.bin", {}, true, second));
    EXPECT_NE(name, "/d/FFFFFFFF.bin");
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 100u);
}

TEST(FolderIfTest, GivesTheFolderOnlyWhenAsked) {
  EXPECT_EQ(FolderIf(true, "/data/song.mp3"), "/data/");
  EXPECT_EQ(FolderIf(false, "/data/song.mp3"), "");
  EXPECT_EQ(FolderIf(true, "song.mp3"), "");
}

}  // namespace
}  // namespace glitchmill

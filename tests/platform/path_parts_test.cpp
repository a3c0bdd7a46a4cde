#include "platform/path_parts.h"

#include <gtest/gtest.h>

namespace glitchmill {
namespace {

struct PathCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
};

TEST(PathPartsTest, SplitsAtTheLastSeparatorAndTheLastFullStopOfTheName) {
  const PathCase cases[] = {
      {"/data/song.mp3", "/data/", "song.mp3", ".mp3"},
      {"/data/readme", "/data/", "readme", ""},
      {"/old.data/readme", "/old.data/", "readme", ""},
      {"/data/a.tar.gz", "/data/", "a.tar.gz", ".gz"},
      {"song.mp3", "", "song.mp3", ".mp3"},
      {"/data/.hidden", "/data/", ".hidden", ".hidden"},
      {"/data/trailing.", "/data/", "trailing.", "."},
      {"/data/", "/data/", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(ExtensionPart(c.path), c.extension);
  }
}

}  // namespace
}  // namespace glitchmill

#include "files/source_measuring.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failure.h"
#include "support/file_size.h"
#include "support/open_files.h"
#include "support/system_reasons.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_child.h"

namespace glitchmill {
namespace {

using testing::TemporaryFolder;

TEST(MeasureSourceLastAddressTest, GivesSizeMinusOneNeverBelowZero) {
  TemporaryFolder folder;
  const std::size_t before = testing::OpenFileCount();
  for (const auto& [size, last] :
       {std::pair<std::size_t, std::int64_t>{0, 0}, {1, 0}, {256, 255}}) {
    const std::string path = folder.File(std::to_string(size) + ".bin");
    testing::WriteBytes(path, std::vector<std::uint8_t>(size, 7));
    EXPECT_EQ(MeasureSourceLastAddress(path), last) << size;
  }
  const std::string big = folder.File("big");
  testing::WriteBytes(big, {});
  ASSERT_TRUE(testing::ResizeFile(big, std::uint64_t{5} << 30));
  EXPECT_EQ(MeasureSourceLastAddress(big), 0x7FFFFFFF);
  EXPECT_EQ(testing::OpenFileCount(), before);
}

TEST(MeasureSourceLastAddressTest, ASourceARunCouldNotChangeIsReported) {
  GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS();
  TemporaryFolder folder;
  const std::string path = folder.File("read-only.bin");
  testing::WriteBytes(path, {1, 2, 3});
  testing::MakeReadOnly(path);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    try {
      MeasureSourceLastAddress(path);
      return "measured a read-only file";
    } catch (const Failure& failure) {
      const std::string expected =
          "Cannot open file \"" + path + "\". " + testing::PermissionDeniedReason();
      return failure.Message() == expected ? "" : failure.Message();
    }
  });
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace glitchmill

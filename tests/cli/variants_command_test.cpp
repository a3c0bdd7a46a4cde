#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/run_seed.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace glitchmill {
namespace {

class VariantsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("photo.png");
    testing::WriteBytes(source, testing::CountingBytes(2048));
  }
  testing::ChildResult Cli(const std::vector<std::string>& arguments,
                           const std::function<bool()>& interruptWhen = {}) {
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string(),
                               interruptWhen);
  }
  std::vector<std::string> NamesPrinted(const std::string& out) {
    std::vector<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
  }

  testing::TemporaryFolder folder;
  std::string source;
};

TEST_F(VariantsCommandTest, EachVariantIsTheCorruptCommandsCopyForItsSeed) {
  const testing::ChildResult made =
      Cli({"variants", "photo.png", "--runs", "3", "--count", "50", "--seed", "9", "--out", "v"});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(NamesPrinted(made.out),
            (std::vector<std::string>{"variant-0001.png", "variant-0002.png", "variant-0003.png"}));
  EXPECT_NE(made.err.find("3 of 3 variants in v, seed 9."), std::string::npos) << made.err;
  for (std::uint64_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string name = "v/variant-000" + std::to_string(k);
    const testing::ChildResult corrupt =
        Cli({"corrupt", "photo.png", "--count", "50", "--seed", std::to_string(RunSeed(9, k - 1)),
             "--target", "expected.png", "--combos", "expected.cmb"});
    ASSERT_EQ(corrupt.exitStatus, 0) << corrupt.err;
    EXPECT_EQ(testing::ReadBytes(folder.File(name + ".png")),
              testing::ReadBytes(folder.File("expected.png")));
    EXPECT_EQ(testing::ReadBytes(folder.File(name + ".cmb")),
              testing::ReadBytes(folder.File("expected.cmb")));
  }
  EXPECT_EQ(testing::ReadBytes(source), testing::CountingBytes(2048));

  // Made again into the same folder: refused, nothing replaced.
  const auto before = testing::ReadBytes(folder.File("v/variant-0002.png"));
  const testing::ChildResult again =
      Cli({"variants", "photo.png", "--runs", "2", "--seed", "1", "--out", "v"});
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_NE(again.err.find("already holds variant-0001.png"), std::string::npos) << again.err;
  EXPECT_EQ(testing::ReadBytes(folder.File("v/variant-0002.png")), before);
}

TEST_F(VariantsCommandTest, BadInputIsAUsageErrorAndMakesNothing) {
  const std::vector<std::string> cases[] = {
      {"variants", "photo.png", "--runs", "0", "--out", "v"},
      {"variants", "photo.png", "--runs", "3"},
      {"variants", "missing.png", "--runs", "3", "--out", "v"},
      {"variants", "photo.png", "--runs", "3", "--count", "0", "--out", "v"},
  };
  for (const auto& arguments : cases) {
    const testing::ChildResult result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "v"));
  // A folder that cannot be made: a failure, said.
  const testing::ChildResult noFolder =
      Cli({"variants", "photo.png", "--runs", "1", "--out", "photo.png/v"});
  EXPECT_EQ(noFolder.exitStatus, 1);
  EXPECT_NE(noFolder.err.find("cannot create the folder"), std::string::npos) << noFolder.err;
  // An empty source: nothing to corrupt, and no folder made for it.
  testing::WriteBytes(source, {});
  const testing::ChildResult empty = Cli({"variants", "photo.png", "--runs", "3", "--out", "v"});
  EXPECT_EQ(empty.exitStatus, 1);
  EXPECT_NE(empty.err.find("is empty: there is nothing to corrupt"), std::string::npos)
      << empty.err;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "v"));
}

TEST_F(VariantsCommandTest, CtrlCStopsWithWhatWasMadeWhole) {
  // Far more than are made before the interrupt, few enough to fit any disk the tests run on
  // (a batch that cannot fit is refused before it starts).
  testing::WriteBytes(source, testing::CountingBytes(256 << 10));
  const testing::ChildResult interrupted =
      Cli({"variants", "photo.png", "--runs", "2000", "--out", "v"},
          [&] { return std::filesystem::exists(folder.File("v/variant-0001.png")); });
#ifdef _WIN32
  GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(interrupted);
#endif
  ASSERT_TRUE(interrupted.interruptDelivered);
  EXPECT_EQ(interrupted.exitStatus, 130) << interrupted.err;
  EXPECT_NE(interrupted.err.find("Interrupted"), std::string::npos) << interrupted.err;
  // Every variant printed is there with its rows, and nothing else is.
  const std::vector<std::string> printed = NamesPrinted(interrupted.out);
  std::vector<std::string> expected;
  for (const std::string& name : printed) {
    expected.push_back(name.substr(0, name.size() - 4) + ".cmb");
    expected.push_back(name);
    EXPECT_EQ(testing::ReadBytes(folder.File("v/" + name)).size(), 256u << 10) << name;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing::NamesIn(folder.Path() / "v"), expected);
  EXPECT_LT(printed.size(), 2000u);
}

}  // namespace
}  // namespace glitchmill

#include <gtest/gtest.h>

#include <set>

#include "combos/combination_file.h"
#include "engine/row_keeping_outward_operations.h"
#include "platform/file_operations.h"
#include "platform/scratch_folder.h"
#include "support/small_file_system.h"
#include "support/temporary_folder.h"
#include "variants/variant_batch.h"
#include "variants/variant_keeping.h"

namespace glitchmill {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

std::vector<Combination> RowsIn(const std::string& path) { return ReadCombinationRows(path); }

class VariantBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = CountingBytes(4096);
    recipe_.SourcePath = folder_.File("photo.png");
    WriteBytes(recipe_.SourcePath, source_);
    recipe_.Corruption.Settings.Count = 16;
    recipe_.BatchSeed = 77;
    ASSERT_TRUE(MakeFolder(folder_.File("out")));
  }
  static std::vector<std::uint8_t> CountingBytes(std::size_t size) {
    return testing::CountingBytes(size);
  }

  testing::TemporaryFolder folder_;
  std::vector<std::uint8_t> source_;
  VariantRecipe recipe_;
};

TEST_F(VariantBatchTest, EachVariantIsTheCorruptCommandsCopyForItsSeedWithItsRows) {
  std::vector<std::uint64_t> handed;
  const VariantBatchReport first = MakeVariants(
      recipe_, 1, 3, folder_.File("out"), [&](const Variant& v) { handed.push_back(v.Number); },
      nullptr);
  // "More": the next batch goes on with the numbers, so with new seeds.
  const VariantBatchReport more = MakeVariants(recipe_, 4, 2, folder_.File("out"), {}, nullptr);
  ASSERT_TRUE(first.Failure.empty()) << first.Failure;
  ASSERT_TRUE(more.Failure.empty()) << more.Failure;
  EXPECT_EQ(handed, (std::vector<std::uint64_t>{1, 2, 3}));
  std::vector<Variant> variants = first.Made;
  variants.insert(variants.end(), more.Made.begin(), more.Made.end());
  ASSERT_EQ(variants.size(), 5u);

  std::set<std::vector<std::uint8_t>> copies;
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.CopyPath);
    EXPECT_EQ(variant.Seed, RunSeed(77, variant.Number - 1));
    EXPECT_EQ(variant.CopyPath, folder_.File("out") + "/" + VariantName(variant.Number, ".png"));
    const std::string expected = folder_.File("expected.png");
    RowKeepingOutwardOperations rows;
    ASSERT_EQ(
        CorruptSeededCopy(recipe_.Corruption, recipe_.SourcePath, expected, variant.Seed, rows),
        RunOutcome::Completed);
    EXPECT_EQ(ReadBytes(variant.CopyPath), ReadBytes(expected));
    const std::vector<Combination> kept = RowsIn(variant.RowsPath);
    EXPECT_EQ(kept, std::vector<Combination>(rows.Rows().begin(), rows.Rows().end()));
    EXPECT_EQ(kept.size(), 16u);
    copies.insert(ReadBytes(variant.CopyPath));
  }
  EXPECT_EQ(copies.size(), variants.size()) << "two variants came out the same";
  EXPECT_EQ(ReadBytes(recipe_.SourcePath), source_);
  EXPECT_EQ(VariantName(12345, ".jpg"), "variant-12345.jpg");
  EXPECT_EQ(VariantRowsName(7), "variant-0007.cmb");
}

TEST_F(VariantBatchTest, ABatchStopsAtAVariantThatCannotBeMadeOrWhenCancelled) {
  // A folder that is not there: the first variant fails and leaves nothing.
  const VariantBatchReport failed =
      MakeVariants(recipe_, 1, 3, folder_.File("missing"), {}, nullptr);
  EXPECT_TRUE(failed.Made.empty());
  EXPECT_NE(failed.Failure.find("missing"), std::string::npos) << failed.Failure;

  CancelFlag cancel;
  const VariantBatchReport cancelled = MakeVariants(
      recipe_, 1, 5, folder_.File("out"), [&](const Variant&) { cancel.Raise(); }, &cancel);
  EXPECT_TRUE(cancelled.Cancelled);
  ASSERT_EQ(cancelled.Made.size(), 1u);
  EXPECT_EQ(testing::NamesIn(folder_.File("out")),
            (std::vector<std::string>{"variant-0001.cmb", "variant-0001.png"}));
}

TEST_F(VariantBatchTest, ABatchThatCannotBeMadeIsSaidInTheUsersWordsBeforeAnyIsMade) {
  EXPECT_EQ(VariantBatchProblem(recipe_, folder_.File("out"), 10), "");
  WriteBytes(recipe_.SourcePath, {});
  EXPECT_EQ(VariantBatchProblem(recipe_, folder_.File("out"), 10),
            "The source \"" + recipe_.SourcePath + "\" is empty: there is nothing to corrupt.");

  // A disk with room for three copies of a 300 KiB source.
  const testing::SmallFileSystem disk(1 << 20);
  if (disk.Path().empty()) GTEST_SKIP() << disk.WhyNot();
  WriteBytes(recipe_.SourcePath, CountingBytes(300 << 10));
  EXPECT_EQ(VariantBatchProblem(recipe_, disk.Path(), 3), "");
  const std::string problem = VariantBatchProblem(recipe_, disk.Path(), 10);
  EXPECT_NE(problem.find("has room for 3 of the 10 variants: 1.0 MiB free, and each needs 304 KiB"),
            std::string::npos)
      << problem;
}

TEST_F(VariantBatchTest, TheNamesABatchWouldTakeAreFoundInOneReadingOfTheFolder) {
  const std::string out = folder_.File("out");
  for (const char* name : {"variant-0003.cmb", "variant-0003.PNG", "variant-07.png",
                           "variant-00009.png", "variant-0004.jpg", "notvariant-0004.png",
                           "variant-12345.png.bak", "variant-12345.cmb",
                           "variant-99999999999999999999.png"})
    WriteBytes(out + "/" + name, {1});
  ASSERT_TRUE(MakeFolder(out + "/variant-0005.png"));
  struct Case {
    std::uint64_t first;
    std::uint64_t count;
    const char* taken;
  };
  const Case cases[] = {
      {1, 2, ""},                    // 7 and 9 are written with other digits than a variant's
      {1, 3, "variant-0003.PNG"},    // Windows sees one name; the picture is said first
      {4, 1, ""},                    // another extension
      {4, 2, "variant-0005.png"},    // a folder is in the way too
      {6, 12339, ""},                // up to 12344
      {6, 12340, "variant-12345.cmb"},
      {12345, UINT64_MAX - 12345, "variant-12345.cmb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.count));
    EXPECT_EQ(FirstVariantNameTaken(out, c.first, c.count, ".png"), c.taken);
  }
  EXPECT_THROW(FirstVariantNameTaken(folder_.File("missing"), 1, 1, ".png"), Failure);
}

TEST_F(VariantBatchTest, KeepingNeverReplacesAFileAndPutsTheRowsBesideTheCopy) {
  const VariantBatchReport batch = MakeVariants(recipe_, 1, 1, folder_.File("out"), {}, nullptr);
  ASSERT_EQ(batch.Made.size(), 1u);
  const Variant& variant = batch.Made.front();

  // The names the draw gives first are taken: one by a picture, one by a combination file.
  std::mt19937_64 draw(3);
  std::mt19937_64 peek(3);
  char taken[2][16];
  for (auto& name : taken)
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(peek() & 0xFFFFFFFFu));
  const std::string keep = folder_.File("keep");
  ASSERT_TRUE(MakeFolder(keep));
  WriteBytes(keep + "/" + taken[0] + ".png", {1, 2, 3});
  WriteBytes(keep + "/" + taken[1] + ".cmb", {4, 5, 6});

  const KeptVariant kept = KeepVariant(variant, keep, draw);
  EXPECT_EQ(ReadBytes(keep + "/" + taken[0] + ".png"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadBytes(keep + "/" + taken[1] + ".cmb"), (std::vector<std::uint8_t>{4, 5, 6}));
  EXPECT_EQ(ReadBytes(kept.CopyPath), ReadBytes(variant.CopyPath));
  EXPECT_EQ(ReadBytes(kept.RowsPath), ReadBytes(variant.RowsPath));
  const std::string name = kept.CopyPath.substr(keep.size() + 1);
  EXPECT_EQ(name.size(), 12u) << name;
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 8u) << name;
  EXPECT_EQ(kept.RowsPath, keep + "/" + name.substr(0, 8) + ".cmb");
  EXPECT_EQ(testing::NamesIn(keep).size(), 4u) << "only the two kept files are new";

  // A folder that cannot be written: a failure, and nothing left there.
  EXPECT_THROW(KeepVariant(variant, folder_.File("missing"), draw), Failure);
}

}  // namespace
}  // namespace glitchmill

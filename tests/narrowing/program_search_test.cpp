#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/failure.h"
#include "narrowing/program_trials.h"
#include "narrowing/row_search.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/unprivileged_child.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRows = 200;

// Long enough that a run that ends by itself is never taken for a hang, even where starting a
// program is slow (Wine on a busy machine).
#ifdef _WIN32
constexpr auto kHangAfter = 3s;
#else
constexpr auto kHangAfter = 1500ms;
#endif

// A source of zero bytes, and rows that each damage one byte: row i writes 55 at address 10·i.
class ProgramSearchTest : public ::testing::Test {
 protected:
  ProgramSearchTest() {
    source_ = folder_.File("song.bin");
    testing::WriteBytes(source_, std::vector<std::uint8_t>(4096, 0));
    for (std::size_t row = 0; row < kRows; ++row)
      rows_.push_back({row, Combination{0x00, 0x55, static_cast<std::uint32_t>(10 * row)}});
  }

  ProgramTrialSetup Setup(const std::string& parameters,
                          const std::string& program = testing::programs::kPickyParser) const {
    ProgramTrialSetup setup;
    setup.SourcePath = source_;
    setup.CopyName = "corrupt.bin";
    setup.Program.Program = program;
    setup.Program.QuoteTarget = true;
    // Composed as "Execute" composes them: nothing between the path and the text after it.
    setup.Program.TextAfter = " " + parameters;
    setup.Timeout = 2s;
    setup.Rows = rows_;
    return setup;
  }

  testing::TemporaryFolder folder_;
  std::string source_;
  std::vector<SearchedRow> rows_;
};

TEST_F(ProgramSearchTest, FindsTheRowsThatMakeTheProgramMisbehave) {
  struct Case {
    const char* parameters;
    const char* when;
    SearchQuestion question;
    bool fullPath;
    int jobs;
    RowSubset expected;
  };
  const Case cases[] = {
      {"any:70 crash", "crash", SearchQuestion::SmallestSet, true, 1, {7}},
      {"all:70,1500 exit:3", "exit:3", SearchQuestion::SmallestSet, false, 2, {7, 150}},
      {"all:70,1500 exit:3", "nonzero", SearchQuestion::EachRow, true, 2, {}},
      {"any:70,1500 hang", "hang", SearchQuestion::EachRow, true, 2, {7, 150}},
      {"any:1990 print:BOOM", "output:BOOM", SearchQuestion::SmallestSet, false, 1, {199}},
      {"any:0,10 crash", "same", SearchQuestion::EachRow, true, 2, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    const auto rule = OutcomeRule::Parse(c.when);
    ASSERT_TRUE(rule);
    ProgramTrialSetup setup = Setup(c.parameters);
    setup.Program.FullPath = c.fullPath;
    setup.Timeout = rule->kind() == OutcomeRule::Kind::Hang ? kHangAfter : 10s;
    setup.WatchedText = rule->WatchedText();
    std::string scratch;
    RowSearchResult result;
    {
      ProgramTrials trials(setup, c.jobs);
      scratch = trials.ScratchPath();
      RowSearchOptions options;
      options.Question = c.question;
      options.Jobs = c.jobs;
      result = SearchRows(
          kRows, *rule, options,
          [&](const RowSubset& rows, const CancelFlag& cancel) { return trials.Run(rows, cancel); },
          {}, nullptr);
    }
    ASSERT_EQ(result.Ending, RowSearchEnding::Finished) << result.Message;
    EXPECT_EQ(result.Found, c.expected);
    EXPECT_TRUE(result.Inconsistency.empty()) << result.Inconsistency;
    EXPECT_LE(result.RunsUsed,
              SearchRunBound(c.question, kRows, std::max<std::size_t>(1, c.expected.size())));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(scratch)))
        << "the scratch copies are gone";
    EXPECT_EQ(testing::ReadBytes(source_), std::vector<std::uint8_t>(4096, 0))
        << "the source is never written";
  }
}

TEST_F(ProgramSearchTest, NothingAHangingRunStartedIsLeftRunning) {
  testing::TemporaryFolder programs;
  // A name of this test's own, so that only its processes are looked for.
  const std::string parser =
      programs.File("picky-spawner" + std::string(testing::kExecutableSuffix));
  std::filesystem::copy_file(testing::programs::kPickyParser, std::filesystem::u8path(parser));
  ProgramTrialSetup setup = Setup("any:330 spawn-hang", parser);
  setup.Timeout = kHangAfter;
  ProgramTrials trials(setup, 2);
  RowSearchOptions options;
  options.Jobs = 2;
  const RowSearchResult result = SearchRows(
      kRows, OutcomeRule::Same(), options,
      [&](const RowSubset& rows, const CancelFlag& cancel) { return trials.Run(rows, cancel); }, {},
      nullptr);
  EXPECT_EQ(result.Found, RowSubset{33});
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
      << "a process of the search is still running";
}

TEST_F(ProgramSearchTest, ARunThatCannotBeMadeIsNeverAVerdict) {
  const std::string missing = folder_.File("no-such-program");
  ProgramTrials trials(Setup("any:70 crash", missing), 1);
  const RowSearchResult result = SearchRows(
      kRows, OutcomeRule::Same(), {},
      [&](const RowSubset& rows, const CancelFlag& cancel) { return trials.Run(rows, cancel); }, {},
      nullptr);
  EXPECT_EQ(result.Ending, RowSearchEnding::RunFailed);
  EXPECT_TRUE(result.Message.starts_with("Cannot start " + missing + ": ")) << result.Message;
}

TEST_F(ProgramSearchTest, RowsOutsideTheSourceAreRefusedBeforeAnyRun) {
  rows_[5].Change.Address = 4096;
  try {
    ProgramTrials trials(Setup("any:70 crash"), 1);
    FAIL() << "a row past the end was taken";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(),
              "Row 5 (counted from 0) changes address 00001000, past the end of the source (4096 "
              "bytes).");
  }
}

TEST_F(ProgramSearchTest, AFlakyProgramIsCalledInconsistent) {
  const std::string counter = folder_.File("counter.txt");
  ProgramTrials trials(Setup("\"flaky:70:" + counter + "\" crash"), 1);
  const RowSearchResult result = SearchRows(
      kRows, *OutcomeRule::Parse("crash"), {},
      [&](const RowSubset& rows, const CancelFlag& cancel) { return trials.Run(rows, cancel); }, {},
      nullptr);
  EXPECT_TRUE(result.Inconsistency.starts_with("The test looked inconsistent")) << result.Message;
}

TEST_F(ProgramSearchTest, WhatAProgramLeftReadOnlyGoesWithItsRun) {
  // Permissions bind for an ordinary user only: the check drops root's privileges, so the
  // program is run from a folder every user can read, as the source is.
  const std::string parser =
      folder_.File("picky-read-only" + std::string(testing::kExecutableSuffix));
  std::filesystem::copy_file(testing::programs::kPickyParser, std::filesystem::u8path(parser));
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    std::string scratch;
    std::string failure;
    {
      ProgramTrials trials(Setup("always readonly:left", parser), 1);
      scratch = trials.ScratchPath();
      const CancelFlag cancel;
      for (const RowSubset& rows : {RowSubset{}, RowSubset{1}}) trials.Run(rows, cancel);
      // The one job's folder, kept for its next run, holds nothing but its last copy.
      for (const std::string& name : testing::NamesIn(scratch)) {
        if (!name.starts_with("run-")) continue;
        const std::vector<std::string> inside = testing::NamesIn(scratch + "/" + name);
        if (inside != std::vector<std::string>{"corrupt.bin"})
          return name + " holds " + std::to_string(inside.size()) + " entries, not its copy alone";
      }
      if (testing::NamesIn(scratch).size() > 2) return "more than the one job's folder stayed";
      failure = trials.RemoveScratch();
    }
    if (!failure.empty()) return failure;
    return std::filesystem::exists(std::filesystem::u8path(scratch)) ? "the scratch folder stayed"
                                                                     : "";
  });
  EXPECT_EQ(problem, "");
}

TEST_F(ProgramSearchTest, AScratchFolderWhoseOwnerIsGoneIsRemovedByTheNextSearch) {
  namespace fs = std::filesystem;
  const ScratchFolder inUse("glitchmill-search-");
  // What an owner killed outright leaves: its owner file, held by nobody, and its copies; and a
  // folder still being made, without an owner file yet.
  const fs::path temporary = fs::u8path(inUse.Path()).parent_path();
  const fs::path abandoned =
      temporary / ("glitchmill-search-left-" + fs::u8path(inUse.Path()).filename().string());
  const fs::path beingMade =
      temporary / ("glitchmill-search-new-" + fs::u8path(inUse.Path()).filename().string());
  for (const fs::path& folder : {abandoned, beingMade}) {
    fs::create_directory(folder);
    std::ofstream(folder / "copy.bin") << "copy";
  }
  std::ofstream(abandoned / native::kScratchOwnerFile) << "";
  {
    const ProgramTrials trials(Setup("any:70 crash"), 1);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(fs::u8path(inUse.Path()))) << "a folder whose owner lives is kept";
    EXPECT_TRUE(fs::exists(beingMade)) << "a folder without an owner file is kept";
  }
  fs::remove_all(beingMade);
}

}  // namespace
}  // namespace glitchmill

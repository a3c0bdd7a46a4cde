#include <filesystem>
#include <functional>
#include <optional>

#include "common/failure.h"
#include "engine/corruption_computations.h"
#include "engine/corruption_run.h"
#include "run_fixture.h"
#include "support/system_reasons.h"
#include "support/unprivileged_child.h"

namespace glitchmill {
namespace {

using testing::CountingBytes;
using testing::Lines;

using CorruptionRunFailureTest = testing::RunFixture;

constexpr char kClosing[] = "Error when closing files. Please restart application.";

struct FailureCase {
  const char* name;
  std::function<void(CorruptionSettings&, SessionState&, const testing::RunScene&)> setUp;
  // Boxes shown outside batch mode, with {source} and {target} standing for the paths.
  std::vector<std::string> messages;
  // The log's entries after the ones every run with a copy writes first; nullopt: no log at all.
  std::optional<std::vector<std::string>> logAfterLoop;
  // The last log entry, without a line end.
  std::string logFailure;
  // False where the failure is the copy's, which a batch never makes.
  bool inBatchToo = true;
};

std::string Expand(std::string text, const testing::RunScene& run) {
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"{source}", run.state.SourcePath},
        {"{target}", run.state.TargetPath}}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), value);
  }
  return text;
}

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"single address beyond the file",
       [](auto& s, auto&, auto&) {
         s.AddressMode = AddressMode::SingleAddress;
         s.SingleAddressText = "00000100";
       },
       {"Incorrect hex expression?"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nException: Range formatted incorrectly"},
      {"single address that does not convert",
       [](auto& s, auto&, auto&) {
         s.AddressMode = AddressMode::SingleAddress;
         s.SingleAddressText = "12 4";
       },
       {"Incorrect hex expression?"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nEConvertError: ''$12 4'' is not a valid integer value"},
      {"random range ending before it starts",
       [](auto& s, auto&, auto&) {
         s.AddressMode = AddressMode::RandomInRange;
         s.RangeStartText = "00000011";
         s.RangeEndText = "00000010";
       },
       {"Incorrect hex expression\\range?"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nException: Range formatted incorrectly"},
      {"all-in-range ending before it starts fails before the loop",
       [](auto& s, auto&, auto&) {
         s.AddressMode = AddressMode::AllInRange;
         s.RangeStartText = "00000011";
         s.RangeEndText = "00000010";
       },
       {"Incorrect hex expression\\range?"},
       std::vector<std::string>{"Opening file..."},
       "Exception caught. \nException: Range formatted incorrectly"},
      {"byte range of one value",
       [](auto& s, auto&, auto&) {
         s.SearchCondition = SearchCondition::ByteRange;
         s.SearchLowText = "10";
         s.SearchHighText = "10";
       },
       {"Incorrect hex expression\\range?"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nException: Range formatted incorrectly"},
      {"search byte that does not convert",
       [](auto& s, auto&, auto&) {
         s.SearchCondition = SearchCondition::SpecifiedByte;
         s.SearchByteText = "";
       },
       {"Exception caught. \nEConvertError: ''$'' is not a valid integer value"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nEConvertError: ''$'' is not a valid integer value"},
      {"step that does not convert",
       [](auto& s, auto&, auto&) {
         s.ValueMode = ValueMode::DecreaseBy;
         s.StepText = "g1";
       },
       {"Exception caught. \nEConvertError: ''$g1'' is not a valid integer value"},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nEConvertError: ''$g1'' is not a valid integer value"},
      {"negative single address fails at the seek",
       [](auto& s, auto&, auto&) {
         s.AddressMode = AddressMode::SingleAddress;
         s.SingleAddressText = "FFFFFFFF";
       },
       {"Exception caught. \nEInOutError: Seek to a negative position in file \"{target}\""},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nEInOutError: Seek to a negative position in file \"{target}\""},
      {"empty target fails at its first read",
       [](auto&, auto&, auto& run) { testing::WriteBytes(run.source, {}); },
       {"Exception caught. \nEInOutError: Read beyond end of file \"{target}\""},
       std::vector<std::string>{"Opening file...", "Entering processing loop..."},
       "Exception caught. \nEInOutError: Read beyond end of file \"{target}\""},
      {"source gone: the failed copy is reported",
       [](auto&, auto& state, auto& run) { state.SourcePath = run.folder.File("gone.mp3"); },
       {"Exception caught. \nEInOutError: Cannot copy \"{source}\" to \"{target}\". " +
            testing::MissingFileReason(),
        kClosing},
       std::nullopt,
       "",
       false},
      {"source copied onto itself",
       [](auto&, auto& state, auto& run) { state.TargetPath = run.source; },
       {"Exception caught. \nEInOutError: Cannot copy \"{source}\" to \"{source}\". The source "
        "and the destination are the same file",
        kClosing},
       std::nullopt,
       "",
       false},
      {"target to overwrite is missing",
       [](auto& s, auto& state, auto& run) {
         s.OverwriteSource = true;
         state.TargetPath = run.folder.File("missing.mp3");
       },
       {"Exception caught. \nEInOutError: Cannot open file \"{target}\". " +
            testing::MissingFileReason(),
        kClosing},
       std::nullopt,
       ""},
      {"log cannot be created",
       [](auto& s, auto& state, auto& run) {
         s.MakeLog = true;
         state.TargetPath = run.folder.File("no-such-folder/x.mp3");
       },
       {"Exception caught. \nEInOutError: Cannot create file \"{target}.log\". " +
            testing::MissingFolderReason(),
        kClosing},
       std::nullopt,
       ""},
  };
  return cases;
}

TEST_F(CorruptionRunFailureTest, EachFailureEndsWithItsMessagesLogAndNoOpenFile) {
  for (bool batch : {false, true}) {
    for (const auto& c : FailureCases()) {
      if (batch && !c.inBatchToo) continue;
      SCOPED_TRACE(std::string(c.name) + (batch ? " (batch)" : ""));
      testing::RunScene run;
      run.settings.MakeLog = c.logAfterLoop.has_value();
      c.setUp(run.settings, run.state, run);
      if (batch) {
        // A batch works on the target an earlier run left.
        std::filesystem::copy_file(run.source, run.target);
        run.settings.BatchMode = true;
      }

      EXPECT_EQ(run.Corrupt(), RunOutcome::Failed);

      std::vector<std::string> expected;
      if (!batch) {
        for (const auto& message : c.messages) expected.push_back(Expand(message, run));
      }
      EXPECT_EQ(run.outward.Messages(), expected);
      EXPECT_TRUE(run.outward.rows.empty());
      EXPECT_EQ(std::count(run.outward.calls.begin(), run.outward.calls.end(), "end"), 1);
      if (c.logAfterLoop) {
        std::vector<std::string> entries = {
            "Corruption process initialized...",
            Expand("Copying file \"{source}\" to \"{target}\"...", run)};
        entries.insert(entries.end(), c.logAfterLoop->begin(), c.logAfterLoop->end());
        EXPECT_EQ(run.Log(), Lines(entries) + Expand(c.logFailure, run));
      }
      run.ExpectNoHandleLeft();
    }
  }
}

TEST_F(CorruptionRunFailureTest, TheWindowComesBackBeforeTheMessage) {
  settings.HideWindow = true;
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00001000";
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.calls, (std::vector<std::string>{"hide", "begin", "clear", "show",
                                                     "box: Incorrect hex expression?", "end"}));
}

TEST_F(CorruptionRunFailureTest, AByteRangeFailureComesAfterTheFirstRead) {
  state.LastOldValue = 0x99;
  settings.AddressMode = AddressMode::SingleAddress;
  settings.SingleAddressText = "00000042";
  settings.SearchCondition = SearchCondition::ByteRange;
  settings.SearchHighText = "100";
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(state.LastOldValue, 0x42);
  EXPECT_EQ(Target(), CountingBytes(256));
}

TEST_F(CorruptionRunFailureTest, BytesWrittenBeforeAFailureStayWrittenWithTheirRows) {
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "000000FF";
  settings.ValueMode = ValueMode::WriteZeroes;
  outward.failAddCombination = [](std::size_t rows) {
    if (rows == 3) throw std::bad_alloc();
  };
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.Messages(),
            std::vector<std::string>{"Exception caught. \nException: Out of memory"});
  auto expected = CountingBytes(256);
  // The fourth byte was written before its row failed.
  std::fill(expected.begin(), expected.begin() + 4, 0);
  EXPECT_EQ(Target(), expected);
  EXPECT_EQ(outward.rows.size(), 3u);
}

TEST_F(CorruptionRunFailureTest, AFailedReadLeavesTheGeneratorWhereOneVisitAtATimeWould) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not let another handle shrink a file the run holds open";
#endif
  // Random addresses and values, so few visits that the file is read as the run goes. After the
  // third row the target shrinks to nothing, so the fourth visit fails on its read.
  settings.Count = 4;
  settings.AddCombos = true;
  outward.failAddCombination = [&](std::size_t rows) {
    if (rows == 2) std::filesystem::resize_file(std::filesystem::u8path(target), 0);
  };
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  ASSERT_EQ(outward.rows.size(), 3u);

  // One visit at a time: an address and a value for each of three visits, then the fourth's
  // address; its value is never drawn, since its byte was never read.
  RandomGenerator expected;
  expected.Seed(20261216);
  const AddressChooser chooser(settings, 255);
  const NewValueComputer values(settings, state.RandomByteRange, state.ByteSequence);
  for (int visit = 1; visit <= 4; ++visit) {
    chooser.Choose(visit, expected);
    if (visit < 4) values.Draw(expected);
  }
  EXPECT_EQ(state.Random.Below(1u << 30), expected.Below(1u << 30));
}

TEST_F(CorruptionRunFailureTest, AFailedClosingStepStillReleasesEveryFile) {
  settings.AddressMode = AddressMode::AllInRange;
  settings.RangeStartText = "00000000";
  settings.RangeEndText = "00000003";
  settings.ValueMode = ValueMode::WriteZeroes;
  settings.MakeLog = true;
  outward.failAddCombination = [](std::size_t rows) {
    if (rows == 2) throw Failure("Exception", "list is full");
  };
  outward.failEndListUpdate = [] { throw Failure("Exception", "list is gone"); };
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_EQ(outward.Messages(),
            (std::vector<std::string>{"Exception caught. \nException: list is full", kClosing}));
  // The steps after the failed one are not attempted: the log gets no failure entry, but it and
  // the target are released with what was written (TearDown checks that nothing stays open).
  EXPECT_EQ(Log(), Lines({"Corruption process initialized...",
                          "Copying file \"" + source + "\" to \"" + target + "\"...",
                          "Opening file...", "Entering processing loop...",
                          "Replaced \"$00\" with \"$00\" at address $00000000...",
                          "Replaced \"$01\" with \"$00\" at address $00000001..."}));
  auto expected = CountingBytes(256);
  std::fill(expected.begin(), expected.begin() + 3, 0);
  EXPECT_EQ(Target(), expected);
}

TEST_F(CorruptionRunFailureTest, ClearingHappensEvenWhenTheRunFailsAtOnce) {
  outward.rows = {{1, 2, 3}};
  state.SourcePath = folder.File("gone.mp3");
  EXPECT_EQ(Corrupt(), RunOutcome::Failed);
  EXPECT_TRUE(outward.rows.empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CorruptionRunFailureTest, AReadOnlyTargetCannotBeOpened) {
  GLITCHMILL_SKIP_UNLESS_READ_ONLY_BINDS();
  settings.OverwriteSource = true;
  state.TargetPath = source;
  testing::MakeReadOnly(source);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    if (CorruptionRun(settings, state, outward) != RunOutcome::Failed) return "run completed";
    const std::vector<std::string> expected = {
        "Exception caught. \nEInOutError: Cannot open file \"" + source + "\". " +
            testing::PermissionDeniedReason(),
        kClosing};
    return outward.Messages() == expected ? "" : "boxes: " + outward.Messages().front();
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(testing::ReadBytes(source), CountingBytes(256));
}

}  // namespace
}  // namespace glitchmill

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "combos/combination_file.h"
#include "hunt/bucket_sorting.h"
#include "hunt/findings_file.h"
#include "platform/file_operations.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Long enough that a run that ends by itself is never taken for a hang, even where starting a
// program is slow (Wine on a busy machine).
#ifdef _WIN32
constexpr char kTimeout[] = "3";
constexpr char kSegmentationFault[] = "  crash    crash ACCESS_VIOLATION 0xC0000005";
#else
constexpr char kTimeout[] = "1.5";
constexpr char kSegmentationFault[] = "  crash    crash SIGSEGV 11";
#endif

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A source of 32 zero bytes and the fault parser under a name of the test's own; each run
// changes one byte, so about one run in eight hits a planted fault.
class HuntCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("song.bin");
    testing::WriteBytes(source, Bytes(32, 0));
    // A name of this test's own (its folder's): tests running at once each look for theirs.
    parser = programs.File("fault-" + programs.Path().filename().string() +
                           std::string(testing::kExecutableSuffix));
    std::filesystem::copy_file(testing::programs::kFaultParser, std::filesystem::u8path(parser));
  }

  testing::ChildResult Cli(std::vector<std::string> arguments,
                           const std::function<bool()>& interruptWhen = {}) {
    return testing::RunProgram(testing::programs::kCli, arguments, folder.Path().string(),
                               interruptWhen);
  }
  // The hunt's command line: `more` appended, an option of it given there replacing its own.
  std::vector<std::string> Hunt(std::vector<std::string> more) {
    std::vector<std::string> arguments{"hunt", "song.bin", "--quote"};
    const std::pair<const char*, std::string> standard[] = {{"--program", parser},
                                                            {"--runs", "64"},
                                                            {"--seed", "5"},
                                                            {"--timeout", "1.5"},
                                                            {"--jobs", "2"}};
    for (const auto& [option, value] : standard) {
      if (std::find(more.begin(), more.end(), option) != more.end()) continue;
      arguments.insert(arguments.end(), {option, value});
    }
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  testing::TemporaryFolder folder;
  testing::TemporaryFolder programs;
  std::string source;
  std::string parser;
};

TEST_F(HuntCommandTest, PrintsTheOutcomesAndEachFindingIsWhatCorruptMakesWithItsSeed) {
  const testing::ChildResult result = Cli(Hunt({}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, 26), "bucket  findings  outcome ") << result.out;
  EXPECT_NE(result.out.find("  hang     hang"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(kSegmentationFault), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("64 of 64 runs done (64 made now"), std::string::npos) << result.err;

  // The output folder is SOURCE.hunt by default.
  const std::string out = source + ".hunt";
  const std::vector<Finding> findings = ReadFindingsFile(out + "/findings.jsonl").Findings;
  ASSERT_FALSE(findings.empty());
  for (const Finding& finding : {findings.front(), findings.back()}) {
    SCOPED_TRACE(finding.Run);
    const testing::ChildResult corrupt = Cli(
        {"corrupt", "song.bin", "--seed", std::to_string(finding.Seed), "--target", "again.bin"});
    ASSERT_EQ(corrupt.exitStatus, 0) << corrupt.err;
    Bytes fromRows(32, 0);
    CombinationFileReader reader;
    ReadCombinationFile(
        reader, out + "/" + finding.Combos, [] {},
        [&](const Combination& row) { fromRows.at(row.Address) = row.New; });
    EXPECT_EQ(testing::ReadBytes(folder.File("again.bin")), fromRows);
  }
  EXPECT_EQ(testing::ReadBytes(source), Bytes(32, 0));

  // After the table, a line per bucket that makes its file again and runs the program on it.
  const std::vector<BucketRow> buckets = BucketTable(findings);
  for (const BucketRow& bucket : buckets) {
    EXPECT_NE(result.out.find("\nbucket " + std::to_string(bucket.Bucket) + ": glitchmill-cli apply "),
              std::string::npos)
        << result.out;
  }
#ifndef _WIN32
  // Pasted into a shell, a crash's line crashes the program again.
  const auto crash = std::find_if(buckets.begin(), buckets.end(), [](const BucketRow& bucket) {
    return bucket.Signature.starts_with("crash SIGSEGV 11");
  });
  ASSERT_NE(crash, buckets.end());
  const std::string label = "\nbucket " + std::to_string(crash->Bucket) + ": ";
  const std::size_t start = result.out.find(label) + label.size();
  const std::string line = result.out.substr(start, result.out.find('\n', start) - start);
  const std::string cliFolder = std::filesystem::path(testing::programs::kCli).parent_path().string();
  const testing::ChildResult pasted =
      testing::RunProgram("/bin/sh", {"-c", "PATH='" + cliFolder + "':$PATH; " + line},
                          folder.Path().string());
  EXPECT_EQ(pasted.exitStatus, 128 + 11) << line << "\n" << pasted.err;
  EXPECT_TRUE(FileExists(folder.File("bucket-" + std::to_string(crash->Bucket) + ".bin")));
#endif

  // The same command again finds every run done.
  const testing::ChildResult again = Cli(Hunt({}));
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.out, result.out);
  EXPECT_NE(again.err.find("(0 made now"), std::string::npos) << again.err;
}

#ifndef _WIN32
TEST_F(HuntCommandTest, OnATerminalStandardErrorSaysEachPhaseAsItBegins) {
  // `script` gives the command a terminal, as a person running it has.
  std::string line = testing::programs::kCli;
  for (const std::string& argument : Hunt({"--narrow", "--runs", "48"})) line += " '" + argument + "'";
  const testing::ChildResult result =
      testing::RunProgram("/usr/bin/script", {"-qec", line, "/dev/null"}, folder.Path().string());
  ASSERT_EQ(result.exitStatus, 0) << result.out;
  EXPECT_NE(result.out.find("\rTrying the clean source..."), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" of 48 runs, "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\rNarrowing bucket 1 (1 of "), std::string::npos) << result.out;
}
#endif

TEST_F(HuntCommandTest, BadInputIsRefusedBeforeTheFirstRun) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {Hunt({"--runs", "0"}), 2, "--runs"},
      {Hunt({"--shard", "2/2"}), 2, "names no shard"},
      {Hunt({"--when", "same"}), 2, "not one of crash"},
      {Hunt({"--seed", "-1"}), 2, "a seed is a whole number"},
      // Each fine alone, not together: a run watches for one text.
      {Hunt({"--when", "output:a", "--when", "output:b"}), 2, "only one output"},
      {{"hunt", "song.bin", "--runs", "5"}, 2, "--program is required"},
      {{"hunt", "--merge", "a"}, 2, "--merge needs --out"},
      {Hunt({"--time", "soon"}), 2, "is no length of time"},
      {{"hunt", "--merge", "a", "--out", "merged", "--time", "5m"}, 2, "--time"},
      {Hunt({"--program", folder.File("missing")}), 1, "Cannot start"},
      {Hunt({"--when", "output:fine"}), 1, "on the clean source already"},
      {Hunt({"--out", "song.bin"}), 2, "is a file"},
      {{"hunt", "--merge", "song.bin", "--out", "merged"}, 2, "is not a hunt's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const testing::ChildResult result = Cli(c.arguments);
    EXPECT_EQ(result.exitStatus, c.status) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "song.bin.hunt"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "merged"));

  // Every file of a folder that the campaign cannot go on with is refused alike: another
  // campaign's record, a findings line that does not read.
  ASSERT_EQ(Cli(Hunt({"--runs", "2", "--out", "kept"})).exitStatus, 0);
  const std::string findings = folder.File("kept/findings.jsonl");
  std::ofstream(findings, std::ios::app) << "{\"run\":1}\n";
  for (const auto& [arguments, said] :
       {std::pair{Hunt({"--runs", "2", "--out", "kept", "--seed", "6"}), "another campaign"},
        std::pair{Hunt({"--runs", "2", "--out", "kept"}), "is not a finding of a hunt"}}) {
    const testing::ChildResult result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
  }
}

TEST_F(HuntCommandTest, ASecondHuntIntoAFolderBeingWrittenIsRefused) {
  // Runs of 400 ms at least, one at a time: the first hunt is at its runs for 25 s at least, far
  // longer than the second takes to start on a busy machine.
  std::vector<std::string> hunt = Hunt({"--after", " sleep:400", "--when", "hang", "--jobs", "1"});
  hunt.insert(hunt.end(), {"--out", "shared"});
  std::optional<testing::ChildResult> second;
  const testing::ChildResult first = Cli(hunt, [&] {
    // Once the first holds the folder (it has written its record), the same hunt again, as a
    // shard given the same folder would be.
    if (!std::filesystem::exists(folder.Path() / "shared" / "campaign.json")) return false;
    if (!second) second = Cli(hunt);
    return true;
  });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exitStatus, 2) << second->err;
  EXPECT_NE(second->err.find("folders of their own"), std::string::npos) << second->err;
  EXPECT_EQ(second->out, "");
  EXPECT_NE(first.exitStatus, 2) << first.err;
}

TEST_F(HuntCommandTest, CtrlCKeepsTheFindingsAndTheSameCommandGoesOn) {
  // Each run takes 40 ms at least: the hunt is still at it when interrupted. Crashes do not
  // count, so that none is re-run under a debugger for its site.
  const std::vector<std::string> slow = {"--after", " sleep:40", "--when", "hang,nonzero"};
  std::vector<std::string> interruptedHunt = Hunt(slow);
  interruptedHunt.insert(interruptedHunt.end(), {"--out", "interrupted"});
  // Interrupted once it has kept a finding: it is well into its runs, with more to make.
  const testing::ChildResult interrupted = Cli(interruptedHunt, [&] {
    const std::string findings = folder.File("interrupted/findings.jsonl");
    return !FileText(findings).empty();
  });
#ifdef _WIN32
  GLITCHMILL_SKIP_UNLESS_INTERRUPT_DELIVERED(interrupted);
#endif
  ASSERT_TRUE(interrupted.interruptDelivered);
  EXPECT_EQ(interrupted.exitStatus, 130) << interrupted.err;
  EXPECT_EQ(interrupted.out.substr(0, 7), "bucket ") << "the table is printed";
  EXPECT_NE(interrupted.err.find("Interrupted"), std::string::npos) << interrupted.err;
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
      << "a run is still going";

  const testing::ChildResult resumed = Cli(interruptedHunt);
  ASSERT_EQ(resumed.exitStatus, 0) << resumed.err;
  std::vector<std::string> straightHunt = Hunt(slow);
  straightHunt.insert(straightHunt.end(), {"--out", "straight"});
  const testing::ChildResult straight = Cli(straightHunt);
  ASSERT_EQ(straight.exitStatus, 0) << straight.err;
  // The tables alike; the lines after them name each folder.
  const auto table = [](const std::string& out) { return out.substr(0, out.find("\nbucket 1: ")); };
  EXPECT_EQ(table(resumed.out), table(straight.out));
  EXPECT_EQ(FileText(folder.File("interrupted/findings.jsonl")),
            FileText(folder.File("straight/findings.jsonl")));

  // Merged with a part of another campaign (another program line): refused.
  ASSERT_EQ(Cli(Hunt({"--runs", "1"})).exitStatus, 0);
  const testing::ChildResult mixed =
      Cli({"hunt", "--merge", "straight", "song.bin.hunt", "--out", "all"});
  EXPECT_EQ(mixed.exitStatus, 2) << mixed.err;
  EXPECT_NE(mixed.err.find("the test program's line"), std::string::npos) << mixed.err;
}

// --time ends the hunt as Ctrl+C does, but as asked for: exit 0, the findings kept, the runs
// left for the same command.
TEST_F(HuntCommandTest, TimeEndsTheHuntAsAskedWithTheRunsLeftForLater) {
  // Runs of 400 ms at least, one at a time: 64 of them take 25 s, far more than the time given.
  const testing::ChildResult timed =
      Cli(Hunt({"--after", " sleep:400", "--when", "hang", "--jobs", "1", "--time", "1s"}));
  EXPECT_EQ(timed.exitStatus, 0) << timed.err;
  EXPECT_NE(timed.err.find("The time given with --time is up: the same command goes on with the "
                           "runs left."),
            std::string::npos)
      << timed.err;
  EXPECT_EQ(timed.err.find(" 64 of 64 runs done"), std::string::npos) << timed.err;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "song.bin.hunt" / "campaign.json"));
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
      << "a run is still going";
}

#ifndef _WIN32
TEST_F(HuntCommandTest, AHuntKilledOutrightLeavesNoProcessOfItsRunsBehind) {
  // A wrapper script whose child, a copy of the fault parser under a name of this test's own,
  // hangs on every damaged copy: the child is the script's, not the hunt's.
  const std::string hangs = folder.File("hangs.bin");
  Bytes hangBytes(32, 0);
  hangBytes[7] = 1;
  testing::WriteBytes(hangs, hangBytes);
  const std::string script = programs.File("wrapper.sh");
  std::ofstream(script) << "#!/bin/sh\ncmp -s \"$1\" \"" << source << "\" && exit 0\n\""
                        << parser << "\" \"" << hangs << "\"\nexit $?\n";
  std::filesystem::permissions(std::filesystem::u8path(script), std::filesystem::perms::all);
  // Traced, and without sites (as where tracing is refused).
  for (const char* sites : {"", "--no-sites"}) {
    SCOPED_TRACE(sites);
    std::vector<std::string> arguments =
        Hunt({"--program", script, "--timeout", "120", "--out", std::string("out") + sites});
    if (*sites != '\0') arguments.push_back(sites);
    arguments.insert(arguments.begin(), testing::programs::kCli);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t hunt = ::fork();
    if (hunt == 0) {
      if (::chdir(folder.Path().c_str()) == 0) ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ASSERT_GT(hunt, 0);
    ASSERT_TRUE(testing::WaitFor([&] { return testing::ProgramRunning(parser); }));
    ::kill(hunt, SIGKILL);
    int status = 0;
    ::waitpid(hunt, &status, 0);
    EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser); }))
        << "the wrapper's child outlived the hunt";
    testing::EndRunningCopies(parser);
  }
}
#endif

}  // namespace
}  // namespace glitchmill

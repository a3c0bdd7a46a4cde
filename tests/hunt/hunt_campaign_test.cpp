#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "combos/combination_file.h"
#include "common/run_seed.h"
#include "engine/corruption_options.h"
#include "engine/row_keeping_outward_operations.h"
#include "hunt/bucket_reproduction.h"
#include "hunt/bucket_sorting.h"
#include "hunt/campaign_merge.h"
#include "hunt/campaign_record.h"
#include "hunt/hunt_campaign.h"
#include "platform/file_operations.h"
#include "support/full_disk.h"
#include "support/unprivileged_child.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace glitchmill {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kRuns = 64;
constexpr std::uint64_t kSeed = 5;
constexpr std::size_t kSourceSize = 32;
// Long enough that a run that ends by itself is never taken for a hang, even where starting a
// program is slow (Wine on a busy machine).
#ifdef _WIN32
constexpr auto kTimeout = 3s;
#else
constexpr auto kTimeout = 1500ms;
#endif

#ifdef _WIN32
const FindingOutcome kCrash{FindingKind::Crash, 0xC0000005};
const FindingOutcome kAbort{FindingKind::Exit, 3};  // the C library's abort exits with 3 there
#else
const FindingOutcome kCrash{FindingKind::Crash, SIGSEGV};
const FindingOutcome kAbort{FindingKind::Crash, SIGABRT};
#endif

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<Combination> CombosIn(const std::string& path) { return ReadCombinationRows(path); }

// Hunts with the fault parser on a source of zero bytes: each run changes one random byte, so
// about one run in eight hits a planted fault.
class HuntCampaignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new testing::TemporaryFolder;
    // A name of this process's own (its folder's): tests running at once each look for theirs.
    parser_ = shared_->File("fault-" + shared_->Path().filename().string() +
                            std::string(testing::kExecutableSuffix));
    std::filesystem::copy_file(testing::programs::kFaultParser, std::filesystem::u8path(parser_));
    source_ = shared_->File("song.bin");
    testing::WriteBytes(source_, Bytes(kSourceSize, 0));
    // The campaign made in one go, which every other way of making it must equal.
    HuntRequest whole = Request(shared_->File("whole"));
    const HuntReport report = RunHunt(whole, {}, nullptr);
    ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
    whole_ = whole.OutFolder;
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  static HuntRequest Request(const std::string& out) {
    HuntRequest request;
    CampaignSettings& campaign = request.Campaign;
    campaign.SourcePath = source_;
    campaign.Program.Program = parser_;
    campaign.Program.QuoteTarget = true;
    std::string problem;
    campaign.Rules = *CountingRules::Parse({"crash,hang,nonzero"}, problem);
    campaign.Timeout = kTimeout;
    campaign.Runs = kRuns;
    campaign.Seed = kSeed;
    request.Jobs = 2;
    request.OutFolder = out;
    return request;
  }

  // What run `run` must give, worked out from its copy's bytes alone, and the fault's name.
  static std::optional<std::pair<FindingOutcome, std::string>> Expected(
      std::uint64_t run, const std::string& scratch) {
    RowKeepingOutwardOperations rows;
    EXPECT_EQ(CorruptSeededCopy({}, source_, scratch, RunSeed(kSeed, run), rows),
              RunOutcome::Completed);
    const Bytes bytes = testing::ReadBytes(scratch);
    if (bytes[3] != 0) return std::pair(kCrash, "ReadHeader");
    if (bytes[5] != 0) return std::pair(kAbort, "abort");
    if (bytes[7] != 0) return std::pair(FindingOutcome{FindingKind::Hang, std::nullopt}, "hang");
    if (bytes[9] != 0) return std::pair(FindingOutcome{FindingKind::Exit, 4}, "exit");
    if (bytes[11] != 0) return std::pair(kCrash, "ReadChunk");
    return std::nullopt;
  }

  static void ExpectSameFindings(const std::string& folder) {
    EXPECT_EQ(FileText(folder + "/findings.jsonl"), FileText(whole_ + "/findings.jsonl"));
    for (const Finding& finding : ReadFindingsFile(whole_ + "/findings.jsonl").Findings) {
      EXPECT_EQ(FileText(folder + "/" + finding.Combos), FileText(whole_ + "/" + finding.Combos))
          << finding.Combos;
    }
  }

  testing::TemporaryFolder folder_;
  static inline testing::TemporaryFolder* shared_ = nullptr;
  static inline std::string parser_;
  static inline std::string source_;
  static inline std::string whole_;
};

TEST_F(HuntCampaignTest, EveryRunThatHitsAFaultIsAFindingReproducibleFromItsRowsAndItsSeed) {
  const std::vector<Finding> findings = ReadFindingsFile(whole_ + "/findings.jsonl").Findings;
  std::map<std::uint64_t, FindingOutcome> found;
  for (const Finding& finding : findings) found[finding.Run] = {finding.Outcome, finding.Code};
  std::map<std::uint64_t, FindingOutcome> expected;
  std::map<std::uint64_t, std::string> faultOf;
  const std::string oracle = folder_.File("oracle.bin");
  for (std::uint64_t run = 0; run < kRuns; ++run) {
    if (const auto outcome = Expected(run, oracle)) {
      expected[run] = outcome->first;
      faultOf[run] = outcome->second;
    }
  }
  EXPECT_EQ(found, expected);

  // One bucket per fault, its site read from the run itself: both crashes of one signal apart
  // (where this machine refuses tracing, they share the bucket of their signal).
  const bool sites = std::any_of(findings.begin(), findings.end(),
                                 [](const Finding& finding) { return finding.Site.has_value(); });
  std::map<std::string, std::set<std::uint64_t>> bucketsOf;
  for (const Finding& finding : findings)
    bucketsOf[faultOf[finding.Run]].insert(finding.Bucket.value_or(0));
  // The seed is chosen so that every planted fault is hit.
  ASSERT_EQ(bucketsOf.size(), 5u);
  std::set<std::uint64_t> buckets;
  for (const auto& [fault, numbers] : bucketsOf) {
    EXPECT_EQ(numbers.size(), 1u) << fault << " is in several buckets";
    buckets.insert(numbers.begin(), numbers.end());
  }
  EXPECT_EQ(buckets.size(), sites ? 5u : 4u);

  for (const Finding& finding : findings) {
    SCOPED_TRACE(finding.Run);
    EXPECT_EQ(finding.Seed, RunSeed(kSeed, finding.Run));
    // Its rows written into the source make the copy that `corrupt --seed` makes.
    Bytes fromRows(kSourceSize, 0);
    for (const Combination& row : CombosIn(whole_ + "/" + finding.Combos))
      fromRows.at(row.Address) = row.New;
    RowKeepingOutwardOperations unused;
    CorruptSeededCopy({}, source_, oracle, finding.Seed, unused);
    EXPECT_EQ(fromRows, testing::ReadBytes(oracle));
  }
  EXPECT_EQ(testing::ReadBytes(source_), Bytes(kSourceSize, 0));
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(parser_); }))
      << "a program a hanging run started is still running";
}

// Four rows a run, so that one run can hit two faults, the first of which it shows: narrowing must
// keep the bucket's own fault.
TEST_F(HuntCampaignTest, EachFaultIsABucketOfItsOwnNarrowedToTheRowThatTriggersIt) {
  HuntRequest request = Request(folder_.File("out"));
  request.Campaign.Corruption.Settings.Count = 4;
  request.Campaign.Runs = 24;
  request.Narrow = true;
  // Each phase is said as it begins: the clean source, the runs, then each bucket narrowed.
  std::vector<HuntProgress> heard;
  HuntObserver observer;
  observer.Progress = [&](const HuntProgress& progress) { heard.push_back(progress); };
  const HuntReport report = RunHunt(request, observer, nullptr);
  ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
  EXPECT_TRUE(report.NarrowingFailures.empty()) << report.NarrowingFailures.front();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().Phase, HuntPhase::CleanSource);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> narrowed;  // bucket, its place
  for (const HuntProgress& progress : heard) {
    if (progress.Phase != HuntPhase::Narrowing) continue;
    EXPECT_EQ(progress.Buckets, BucketTable(report.Findings).size());
    if (narrowed.empty() || narrowed.back().second != progress.BucketIndex)
      narrowed.emplace_back(progress.Bucket, progress.BucketIndex);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
  for (const BucketRow& bucket : BucketTable(report.Findings))
    expected.emplace_back(bucket.Bucket, expected.size() + 1);
  EXPECT_EQ(narrowed, expected);
  const bool sites = report.SitesUnavailable.empty();
  // The fault of each bucket, by the address of the one row it was narrowed to.
  const std::map<std::uint32_t, std::string> faultAt = {
      {3, "ReadHeader"}, {5, "abort"}, {7, "hang"}, {9, "exit"}, {11, "ReadChunk"}};
  std::set<std::string> faults;
  std::string table;
  for (const BucketRow& bucket : BucketTable(report.Findings))
    table += bucket.Signature + " (" + std::to_string(bucket.Findings) + ")\n";
  SCOPED_TRACE(table);
  for (const BucketRow& bucket : BucketTable(report.Findings)) {
    SCOPED_TRACE(bucket.Signature);
    ASSERT_EQ(bucket.Narrowed, "bucket-" + std::to_string(bucket.Bucket) + ".cmb");
    const std::vector<Combination> rows = CombosIn(request.OutFolder + "/" + bucket.Narrowed);
    ASSERT_EQ(rows.size(), 1u);
    const std::string fault = faultAt.at(rows[0].Address);
    faults.insert(fault);
#ifndef _WIN32
    // A debugger names the function; on Windows the site is the module and offset.
    if (sites && bucket.Outcome == FindingKind::Crash && fault != "abort") {
      EXPECT_NE(bucket.Signature.find(fault), std::string::npos);
    }
#endif
    // Where the program hung, read before it was ended.
    if (sites && fault == "hang") {
      EXPECT_EQ(bucket.Signature.rfind("hang at ", 0), 0u);
    }
  }
  if (sites) {
    EXPECT_EQ(faults.size(), 5u);
  } else {
    EXPECT_EQ(faults.size(), 4u) << report.SitesUnavailable;
  }
  for (const Finding& finding : report.Findings) EXPECT_TRUE(finding.Narrowed.has_value());
  // Each bucket's narrowed rows, run once more, give its own fault.
  for (const BucketRow& bucket : BucketTable(report.Findings)) {
    const BucketReproduction again =
        ReproduceBucket(request.Campaign, request.OutFolder, bucket, report.Findings, nullptr);
    EXPECT_TRUE(again.Matches) << bucket.Signature << " gave " << again.ShownSignature << " ("
                               << again.Described << again.Failure << ")";
  }
}

TEST_F(HuntCampaignTest, ACancelledHuntGoesOnWhereItStoppedAndEndsAsOneMadeInOneGo) {
  const HuntRequest request = Request(folder_.File("out"));
  CancelFlag cancel;
  HuntObserver observer;
  observer.Found = [&](const Finding&) { cancel.Raise(); };
  const HuntReport first = RunHunt(request, observer, &cancel);
  ASSERT_EQ(first.Ending, HuntEnding::Cancelled) << first.Message;
  EXPECT_FALSE(first.Findings.empty());
  EXPECT_LT(first.RunsDone, kRuns);
  EXPECT_FALSE(FolderExists(first.ScratchPath));

  // The findings kept before are heard at once, sorted into their buckets.
  std::vector<Finding> resumed;
  HuntObserver resuming;
  resuming.Resumed = [&](const std::vector<Finding>& known) { resumed = known; };
  const HuntReport second = RunHunt(request, resuming, nullptr);
  ASSERT_EQ(second.Ending, HuntEnding::Completed) << second.Message;
  ASSERT_EQ(resumed.size(), first.Findings.size());
  for (std::size_t each = 0; each < resumed.size(); ++each) {
    EXPECT_EQ(resumed[each].Run, first.Findings[each].Run);
    EXPECT_EQ(resumed[each].Bucket, first.Findings[each].Bucket);
  }
  EXPECT_EQ(second.RunsDone, kRuns);
  EXPECT_EQ(second.RunsMade, kRuns - first.RunsDone);
  ExpectSameFindings(request.OutFolder);
  EXPECT_FALSE(FolderExists(second.ScratchPath));
}

TEST_F(HuntCampaignTest, ASourceEditedWhileTheHuntGoesOnStopsItAndItsRunsSinceAreDropped) {
  const HuntRequest request = Request(folder_.File("out"));
  bool edited = false;
  HuntObserver observer;
  observer.Found = [&](const Finding&) {
    if (edited) return;
    edited = true;
    testing::WriteBytes(source_, Bytes(kSourceSize + 1, 0));
  };
  const HuntReport first = RunHunt(request, observer, nullptr);
  testing::WriteBytes(source_, Bytes(kSourceSize, 0));
  ASSERT_EQ(first.Ending, HuntEnding::Stopped) << first.Message;
  EXPECT_NE(first.Message.find("changed while the hunt went on"), std::string::npos)
      << first.Message;
  EXPECT_LT(first.RunsDone, kRuns);
  // What is kept was made from the source as it was: the rest of the campaign goes on with it
  // put back, and ends as the campaign made in one go.
  const HuntReport second = RunHunt(request, {}, nullptr);
  ASSERT_EQ(second.Ending, HuntEnding::Completed) << second.Message;
  ExpectSameFindings(request.OutFolder);
}

TEST_F(HuntCampaignTest, ATornLastLineIsDroppedAndMoreRunsExtendTheCampaign) {
  HuntRequest request = Request(folder_.File("out"));
  request.Campaign.Runs = kRuns / 2;
  ASSERT_EQ(RunHunt(request, {}, nullptr).Ending, HuntEnding::Completed);
  // A line that stands twice counts once, and a torn last line is dropped.
  const std::string lines = FileText(request.OutFolder + "/findings.jsonl");
  std::ofstream(request.OutFolder + "/findings.jsonl", std::ios::app)
      << lines.substr(0, lines.find('\n') + 1) << "{\"run\":40,\"seed\":\"1";
  request.Campaign.Runs = kRuns;
  request.Campaign.Seed.reset();  // the folder's campaign gives it
  const HuntReport report = RunHunt(request, {}, nullptr);
  ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
  EXPECT_TRUE(report.TornLineDropped);
  EXPECT_EQ(report.Seed, kSeed);
  EXPECT_EQ(report.RunsMade, kRuns / 2);
  ExpectSameFindings(request.OutFolder);
}

TEST_F(HuntCampaignTest, ShardsMergedAreTheCampaignMadeInOneGo) {
  std::vector<std::string> parts;
  for (std::uint64_t index = 0; index < 3; ++index) {
    HuntRequest request = Request(folder_.File("shard-" + std::to_string(index)));
    request.Part = {index, 3};
    const HuntReport report = RunHunt(request, {}, nullptr);
    ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
    EXPECT_EQ(report.RunsMade, request.Part.RunsOf(kRuns));
    parts.push_back(request.OutFolder);
  }
  const std::string merged = folder_.File("merged");
  // Two parts first, then the last joined into the same folder.
  MergeReport report = MergeCampaigns({parts[0], parts[1]}, merged);
  ASSERT_EQ(report.Result, MergeReport::Ending::Merged) << report.Message;
  report = MergeCampaigns({parts[2]}, merged);
  ASSERT_EQ(report.Result, MergeReport::Ending::Merged) << report.Message;
  EXPECT_EQ(report.RunsDone, kRuns);
  ExpectSameFindings(merged);
  EXPECT_EQ(ReadCampaignRecord(merged)->Done.Count(), kRuns);

  // A folder of another campaign is refused before anything is written.
  HuntRequest other = Request(folder_.File("other"));
  other.Campaign.Seed = kSeed + 1;
  other.Campaign.Runs = 1;
  ASSERT_EQ(RunHunt(other, {}, nullptr).Ending, HuntEnding::Completed);
  report = MergeCampaigns({parts[0], other.OutFolder}, folder_.File("mixed"));
  EXPECT_EQ(report.Result, MergeReport::Ending::Refused);
  EXPECT_NE(report.Message.find("the seed"), std::string::npos) << report.Message;
  EXPECT_FALSE(FolderExists(folder_.File("mixed")));

  // A part's file names are data: one that would lead out of the folder refuses the part before
  // anything is written.
  std::string findings = FileText(parts[0] + "/findings.jsonl");
  const std::size_t combos = findings.find("\"combos\":\"run-");
  ASSERT_NE(combos, std::string::npos);
  findings.replace(combos, std::string("\"combos\":\"run-000000.cmb").size(),
                   "\"combos\":\"../../escaped.cmb");
  // Followed by a good line, so that it is no torn last line.
  findings += findings.substr(0, findings.find('\n') + 1);
  std::ofstream(parts[0] + "/findings.jsonl", std::ios::binary) << findings;
  report = MergeCampaigns({parts[0], parts[1]}, folder_.File("escape"));
  EXPECT_EQ(report.Result, MergeReport::Ending::Refused);
  EXPECT_NE(report.Message.find("is not a finding of a hunt"), std::string::npos) << report.Message;
  EXPECT_FALSE(FolderExists(folder_.File("escape")));
}

TEST_F(HuntCampaignTest, NarrowedBucketsKeepTheirFilesUnderTheNumbersOfTheJoinedCampaign) {
  std::vector<std::string> parts;
  for (std::uint64_t index = 0; index < 2; ++index) {
    HuntRequest request = Request(folder_.File("narrowed-" + std::to_string(index)));
    request.Part = {index, 2};
    request.Narrow = true;
    const HuntReport report = RunHunt(request, {}, nullptr);
    ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
    parts.push_back(request.OutFolder);
  }
  const std::string merged = folder_.File("merged");
  ASSERT_EQ(MergeCampaigns(parts, merged).Result, MergeReport::Ending::Merged);
  const auto expectNarrowedFiles = [&] {
    const std::vector<Finding> findings = ReadFindingsFile(merged + "/findings.jsonl").Findings;
    ASSERT_FALSE(findings.empty());
    for (const Finding& finding : findings) {
      SCOPED_TRACE(finding.Run);
      // Each finding names its own bucket's rows, which give its fault.
      ASSERT_EQ(finding.Narrowed, NarrowedRowsName(*finding.Bucket));
      const std::vector<Combination> rows = CombosIn(merged + "/" + *finding.Narrowed);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(CombosIn(merged + "/" + finding.Combos)[0].Address, rows[0].Address);
      // Beside them the source with them written.
      Bytes copy(kSourceSize, 0);
      copy[rows[0].Address] = rows[0].New;
      EXPECT_EQ(testing::ReadBytes(merged + "/bucket-" + std::to_string(*finding.Bucket) + ".bin"),
                copy);
    }
  };
  expectNarrowedFiles();

  // Files lost are made again when the campaign goes on with --narrow.
  RemoveFile(merged + "/bucket-1.bin");
  RemoveFile(merged + "/bucket-2.cmb");
  HuntRequest again = Request(merged);
  again.Narrow = true;
  const HuntReport report = RunHunt(again, {}, nullptr);
  ASSERT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
  EXPECT_EQ(report.RunsMade, 0u);
  expectNarrowedFiles();
}

TEST_F(HuntCampaignTest, AFullDiskStopsTheHuntWithWhatWasKeptAndItGoesOnLater) {
  GLITCHMILL_SKIP_UNLESS_FULL_DISK_CAN_BE_FAKED();
  HuntRequest request = Request(folder_.File("out"));
  // Only the bytes of the crash and the abort: a third of the runs are findings, and their lines
  // outgrow the disk.
  request.Campaign.Corruption.Settings.AddressMode = AddressMode::RandomInRange;
  request.Campaign.Corruption.Settings.RangeEndText = "00000005";
  const std::string problem = testing::RunWithFullDiskAt(2000, [&]() -> std::string {
    const HuntReport report = RunHunt(request, {}, nullptr);
    if (report.Ending != HuntEnding::Stopped) return "not stopped: " + report.Message;
    if (report.Message.find("could not be kept") == std::string::npos) return report.Message;
    // What the report says was kept is in the folder, each finding with its rows.
    const std::vector<Finding> kept =
        ReadFindingsFile(request.OutFolder + "/findings.jsonl").Findings;
    if (kept.size() != report.Findings.size() || kept.empty()) return "findings lost";
    for (const Finding& finding : kept)
      if (!FileExists(request.OutFolder + "/" + finding.Combos)) return finding.Combos + " missing";
    return {};
  });
  EXPECT_EQ(problem, "");
  const HuntReport later = RunHunt(request, {}, nullptr);
  EXPECT_EQ(later.Ending, HuntEnding::Completed) << later.Message;
  EXPECT_EQ(later.RunsDone, kRuns);
  EXPECT_LT(later.RunsMade, kRuns);
}

#ifndef _WIN32
TEST_F(HuntCampaignTest, AProgramThatLocksTheFolderItRunsInStopsTheHuntClearly) {
  // It takes every permission from the scratch folder above its run's folder, once its copy is
  // damaged (root would ignore that: the hunt runs unprivileged).
  const std::string script = shared_->File("lock-" + folder_.Path().filename().string() + ".sh");
  std::ofstream(script) << "#!/bin/sh\ncmp -s \"$1\" \"" << source_
                        << "\" && exit 0\nchmod 000 ..\nexit 0\n";
  std::filesystem::permissions(std::filesystem::u8path(script), std::filesystem::perms::all);
  const std::string problem = testing::RunUnprivileged([&]() -> std::string {
    const testing::TemporaryFolder own;
    HuntRequest request = Request(own.File("out"));
    request.Campaign.Program.Program = script;
    request.Jobs = 1;
    const HuntReport report = RunHunt(request, {}, nullptr);
    if (report.Ending != HuntEnding::Stopped) return "not stopped: " + report.Message;
    if (report.Message.find("changed the permissions") == std::string::npos)
      return "unclear: " + report.Message;
    if (!report.ScratchFailure.empty()) return report.ScratchFailure;
    if (std::filesystem::exists(std::filesystem::u8path(report.ScratchPath)))
      return "the scratch folder stayed";
    return "";
  });
  EXPECT_EQ(problem, "");
}
#endif

TEST_F(HuntCampaignTest, AHuntThatCannotGoOnSaysWhyBeforeItsFirstRun) {
  struct Case {
    const char* name;
    std::function<void(HuntRequest&)> change;
    HuntEnding ending;
    const char* said;
  };
  const Case cases[] = {
      {"another campaign's folder",
       [](HuntRequest& request) {
         request.OutFolder = whole_;
         request.Campaign.Seed = 6;
       },
       HuntEnding::Refused, "holds another campaign: the seed (\"6\" against \"5\") differ"},
      {"a missing program",
       [&](HuntRequest& request) { request.Campaign.Program.Program = folder_.File("none"); },
       HuntEnding::CannotStart, "Cannot start"},
      {"a clean source that already counts",
       [](HuntRequest& request) {
         std::string problem;
         request.Campaign.Rules = *CountingRules::Parse({"output:fine"}, problem);
       },
       HuntEnding::CannotStart, "on the clean source already"},
      {"no runs", [](HuntRequest& request) { request.Campaign.Runs = 0; }, HuntEnding::CannotStart,
       "no runs"},
      {"an output folder that is a file", [](HuntRequest& request) { request.OutFolder = source_; },
       HuntEnding::Refused, "is a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuntRequest request = Request(folder_.File("new"));
    c.change(request);
    const HuntReport report = RunHunt(request, {}, nullptr);
    EXPECT_EQ(report.Ending, c.ending);
    EXPECT_NE(report.Message.find(c.said), std::string::npos) << report.Message;
    EXPECT_EQ(report.RunsMade, 0u);
    // Nothing is left of a hunt that never ran: no new folder, the old one as it was.
    EXPECT_FALSE(FolderExists(folder_.File("new")));
  }
  ExpectSameFindings(whole_);
  EXPECT_EQ(testing::ReadBytes(source_), Bytes(kSourceSize, 0));

  // A folder of the user's own keeps nothing either, so the corrected command is not refused.
  const std::string own = folder_.File("own");
  std::filesystem::create_directory(std::filesystem::u8path(own));
  HuntRequest request = Request(own);
  request.Campaign.Program.Program = folder_.File("none");
  EXPECT_EQ(RunHunt(request, {}, nullptr).Ending, HuntEnding::CannotStart);
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::u8path(own)));
  request.Campaign.Runs = 2;
  request.Campaign.Program.Program = parser_;
  EXPECT_EQ(RunHunt(request, {}, nullptr).Ending, HuntEnding::Completed);

  // A new campaign never writes over a file of the user's under a name it would keep a finding
  // under.
  const std::string users = folder_.File("users");
  std::filesystem::create_directory(std::filesystem::u8path(users));
  testing::WriteBytes(users + "/run-000022.cmb", Bytes{1, 2, 3});
  const HuntReport refused = RunHunt(Request(users), {}, nullptr);
  EXPECT_EQ(refused.Ending, HuntEnding::Refused);
  EXPECT_NE(refused.Message.find("already holds \"run-000022.cmb\""), std::string::npos)
      << refused.Message;
  EXPECT_EQ(testing::ReadBytes(users + "/run-000022.cmb"), (Bytes{1, 2, 3}));
  EXPECT_FALSE(FileExists(users + "/campaign.json"));
}

}  // namespace
}  // namespace glitchmill

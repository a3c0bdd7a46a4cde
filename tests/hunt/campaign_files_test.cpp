#include <gtest/gtest.h>

#include <fstream>

#include "common/failure.h"
#include "hunt/bucket_sorting.h"
#include "hunt/campaign_record.h"
#include "hunt/counting_rules.h"
#include "hunt/findings_file.h"
#include "hunt/reproduction_line.h"
#include "hunt/run_set.h"
#include "support/temporary_folder.h"

namespace glitchmill {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

TEST(RunSetTest, RunsFinishedOutOfOrderJoinIntoRanges) {
  struct Case {
    std::vector<std::uint64_t> inserted;
    Ranges ranges;
  };
  const Case cases[] = {
      {{}, {}},
      {{0, 1, 2, 3}, {{0, 3}}},
      {{3, 1, 0, 2}, {{0, 3}}},
      {{5, 7, 6, 9}, {{5, 7}, {9, 9}}},
      {{9, 5, 5, 7, 8, 6}, {{5, 9}}},
      {{UINT64_MAX, 0, UINT64_MAX - 1}, {{0, 0}, {UINT64_MAX - 1, UINT64_MAX}}},
  };
  for (const Case& c : cases) {
    RunSet set;
    for (const std::uint64_t run : c.inserted) set.Insert(run);
    EXPECT_EQ(set.Ranges(), c.ranges);
    std::uint64_t count = 0;
    for (const auto& [first, last] : c.ranges) count += last - first + 1;
    EXPECT_EQ(set.Count(), count);
    for (const std::uint64_t run : c.inserted) EXPECT_TRUE(set.Contains(run)) << run;
  }
  RunSet a;
  a.InsertRange(0, 9);
  a.InsertRange(20, 29);
  RunSet b;
  b.InsertRange(5, 24);
  a.Merge(b);
  EXPECT_EQ(a.Ranges(), (Ranges{{0, 29}}));
  EXPECT_FALSE(a.Contains(30));
}

TEST(CountingRulesTest, RulesJoinedOrRepeatedAndWhatEachRunCountsAs) {
  std::string problem;
  const auto rules = CountingRules::Parse({"crash,exit:4", "output:a,b"}, problem);
  ASSERT_TRUE(rules) << problem;
  EXPECT_EQ(rules->Texts(), (std::vector<std::string>{"crash", "exit:4", "output:a,b"}));
  EXPECT_EQ(rules->WatchedText(), "a,b");

  using Kind = TrialOutcome::Kind;
  struct Case {
    TrialOutcome outcome;
    std::optional<FindingOutcome> counted;
  };
  const Case cases[] = {
      {{Kind::Crashed, 11}, FindingOutcome{FindingKind::Crash, 11}},
      {{Kind::Exited, 4}, FindingOutcome{FindingKind::Exit, 4}},
      {{Kind::Exited, 3}, std::nullopt},
      {{Kind::Hung, 0}, std::nullopt},
      {{Kind::Exited, 0, true}, FindingOutcome{FindingKind::Output, 0}},
      {{Kind::Hung, 0, true}, FindingOutcome{FindingKind::Output, std::nullopt}},
      {{Kind::Crashed, 6, true}, FindingOutcome{FindingKind::Crash, 6}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rules->Classify(c.outcome), c.counted) << DescribeOutcome(c.outcome);

  const CountingRules standard = CountingRules::Default();
  EXPECT_EQ(standard.Classify({Kind::Hung, 0}), (FindingOutcome{FindingKind::Hang, std::nullopt}));
  EXPECT_EQ(standard.Classify({Kind::Exited, 1}), std::nullopt);
  // The same rules in another order are the same campaign.
  EXPECT_EQ(CountingRules::Parse({"hang", "crash"}, problem)->Texts(), standard.Texts());

  for (const char* refused : {"same", "crash,", "exit:x", "output:", "crash,often"})
    EXPECT_FALSE(CountingRules::Parse({refused}, problem)) << refused;
  EXPECT_FALSE(CountingRules::Parse({"output:a", "output:b"}, problem));
  EXPECT_NE(problem.find("only one output"), std::string::npos) << problem;
}

class FindingsFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  testing::TemporaryFolder folder;
  std::string path = folder.File("findings.jsonl");
};

TEST_F(FindingsFileTest, ATornLastLineIsDroppedAndAGarbledOneElsewhereRefused) {
  Finding big;
  big.Run = 12;
  big.Seed = 18446744073709551615ULL;  // past 2^53: kept exactly as a string
  big.Outcome = FindingKind::Crash;
  big.Code = 0xC0000005;
  big.Combos = FindingCombosName(12);
  Finding hang;
  hang.Run = 1234567;
  hang.Outcome = FindingKind::Hang;
  hang.Combos = FindingCombosName(1234567);
  EXPECT_EQ(big.Combos, "run-000012.cmb");
  EXPECT_EQ(hang.Combos, "run-1234567.cmb");
  WriteFindingsFile(path, {big, hang});

  FindingsRead read = ReadFindingsFile(path);
  ASSERT_EQ(read.Findings.size(), 2u);
  EXPECT_FALSE(read.TornLastLine);
  EXPECT_EQ(read.Findings[0].Seed, big.Seed);
  EXPECT_EQ(read.Findings[0].Code, big.Code);
  EXPECT_EQ(read.Findings[1].Code, std::nullopt);
  EXPECT_EQ(read.Findings[1].Narrowed, std::nullopt);

  const std::string whole = FindingLine(big) + "\n" + FindingLine(hang) + "\n";
  EXPECT_NE(whole.find("\"seed\":\"18446744073709551615\""), std::string::npos) << whole;
  for (const std::string& torn : {whole + "{\"run\":3,\"se", whole + FindingLine(big)}) {
    Write(torn);
    read = ReadFindingsFile(path);
    EXPECT_TRUE(read.TornLastLine);
    EXPECT_EQ(read.Findings.size(), 2u);
  }
  // A whole line that does not read is no torn one, last or not: its run may be recorded as done.
  for (const auto& [text, line] :
       {std::pair{FindingLine(big) + "\n{\"run\":3\n" + FindingLine(hang) + "\n", "Line 2 of"},
        std::pair{whole + "{\"run\":3}\n", "Line 3 of"}}) {
    Write(text);
    try {
      ReadFindingsFile(path);
      ADD_FAILURE() << "a garbled line was read: " << text;
    } catch (const Failure& failure) {
      EXPECT_NE(failure.Message().find(line), std::string::npos) << failure.Message();
    }
  }
}

TEST_F(FindingsFileTest, ALineKeepsItsKeysInOrderAndEveryFieldReadsBack) {
  Finding sorted;
  sorted.Run = 7;
  sorted.Seed = 99;
  sorted.Outcome = FindingKind::Output;
  sorted.Code = 3;
  sorted.Combos = FindingCombosName(7);
  sorted.Bucket = 2;
  sorted.Signature = "output 3";
  sorted.Site = "Parse < main";
  sorted.Narrowed = "bucket-2.cmb";
  Finding fresh;
  fresh.Run = 8;
  fresh.Outcome = FindingKind::Hang;
  fresh.Combos = FindingCombosName(8);
  // The order a reader's eye expects, which files already written have.
  EXPECT_EQ(FindingLine(fresh),
            R"({"run":8,"seed":"0","outcome":"hang","code":null,"combos":"run-000008.cmb",)"
            R"("bucket":null,"signature":null,"site":null,"narrowed":null})");
  WriteFindingsFile(path, {sorted, fresh});
  const FindingsRead read = ReadFindingsFile(path);
  ASSERT_EQ(read.Findings.size(), 2u);
  const Finding& back = read.Findings[0];
  EXPECT_EQ(back.Outcome, FindingKind::Output);
  EXPECT_EQ(back.Code, 3u);
  EXPECT_EQ(back.Bucket, 2u);
  EXPECT_EQ(back.Signature, "output 3");
  EXPECT_EQ(back.Site, "Parse < main");
  EXPECT_EQ(back.Narrowed, "bucket-2.cmb");
  EXPECT_EQ(read.Findings[1].Bucket, std::nullopt);

  // What the hunt never writes is not a finding: an unknown outcome, a field of another type.
  const std::string good = FindingLine(fresh);
  // And names that are not the files the hunt writes beside the findings: they would lead
  // reading, loading or merging elsewhere.
  const std::string start = R"({"run":8,"seed":"0","outcome":"hang","code":null,)";
  for (const std::string& bad :
       {std::string(
            R"({"run":8,"seed":"0","outcome":"boom","code":null,"combos":"run-000008.cmb"})"),
        start + R"("combos":"run-000008.cmb","bucket":"2"})", start + R"("combos":"../../x.cmb"})",
        start + R"("combos":"run-000009.cmb"})",
        start + R"("combos":"run-000008.cmb","narrowed":"../bucket-1.cmb"})",
        start + R"("combos":"run-000008.cmb","narrowed":"bucket-01.cmb"})"}) {
    Write(bad + "\n" + good + "\n");
    EXPECT_THROW(ReadFindingsFile(path), Failure) << bad;
  }
}

TEST(FindingOutcomeTest, ACrashsCodeIsNamedInTheTablesAndBesideItsNumberInTheFindings) {
  const struct {
    FindingOutcome Outcome;
    const char* Shown;
  } cases[] = {
      {{FindingKind::Crash, 11}, "SIGSEGV 11"},
      {{FindingKind::Crash, 6}, "SIGABRT 6"},
      {{FindingKind::Crash, 0xC0000005u}, "ACCESS_VIOLATION 0xC0000005"},
      {{FindingKind::Crash, 0xC00000FDu}, "STACK_OVERFLOW 0xC00000FD"},
      {{FindingKind::Crash, 77}, "77"},  // no signal of that number
      {{FindingKind::Exit, 11}, "11"},   // an exit code is no signal
      {{FindingKind::Output, 6}, "6"},
  };
  for (const auto& each : cases) EXPECT_EQ(ShownCodeText(each.Outcome), each.Shown);
  EXPECT_EQ(ShownSignatureText({FindingKind::Crash, 11}, std::string("Parse < main")),
            "crash SIGSEGV 11 at Parse < main");
  // The signature a bucket is known by keeps the number alone, as campaigns already wrote it.
  EXPECT_EQ(SignatureText({FindingKind::Crash, 11}, std::string("Parse < main")),
            "crash 11 at Parse < main");

  Finding crash;
  crash.Run = 4;
  crash.Code = 11;
  crash.Combos = FindingCombosName(4);
  const std::string line = FindingLine(crash);
  EXPECT_NE(line.find(R"("code":11,"code_name":"SIGSEGV","combos")"), std::string::npos) << line;
  Finding back;
  from_json(nlohmann::ordered_json::parse(line), back);
  EXPECT_EQ(back.Code, 11u);
  Finding exit = crash;
  exit.Outcome = FindingKind::Exit;
  EXPECT_EQ(FindingLine(exit).find("code_name"), std::string::npos);
}

TEST(ReproductionLineTest, ABucketsLineNamesItsRowsTheSourceAndTheProgramAsOneShellLine) {
  CampaignSettings settings;
  settings.SourcePath = "/music/my song.mp3";
  settings.Program.Program = "/opt/player";
  settings.Program.TextBefore = "--play ";
  settings.Program.TextAfter = " --quiet";
  Finding first;
  first.Run = 7;
  first.Combos = FindingCombosName(7);
  const BucketRow notNarrowed{2, 1, FindingKind::Crash, "crash SIGSEGV 11", 7, ""};
  const BucketRow narrowed{3, 1, FindingKind::Crash, "crash SIGSEGV 11", 7, "bucket-3.cmb"};
#ifdef _WIN32
  EXPECT_EQ(ReproductionLine(notNarrowed, {first}, "C:/hunts/it's", settings),
            "glitchmill-cli apply C:/hunts/it's/run-000007.cmb --source \"/music/my song.mp3\" "
            "--target bucket-2.mp3 && /opt/player --play bucket-2.mp3 --quiet");
#else
  EXPECT_EQ(ReproductionLine(notNarrowed, {first}, "/hunts/it's", settings),
            "glitchmill-cli apply '/hunts/it'\\''s/run-000007.cmb' --source '/music/my song.mp3' "
            "--target bucket-2.mp3 && /opt/player --play bucket-2.mp3 --quiet");
#endif
  EXPECT_NE(ReproductionLine(narrowed, {first}, "/hunts", settings, "/bin/glitchmill-cli")
                .find("/bin/glitchmill-cli apply /hunts/bucket-3.cmb "),
            std::string::npos);
}

TEST(FindingsFileNamesTest, TheNamesAHuntWritesAreKnownFromOthers) {
  for (const char* name : {"run-000042.cmb", "run-1000000.cmb", "bucket-3.cmb", "bucket-12.png"})
    EXPECT_TRUE(IsHuntFileName(name)) << name;
  for (const char* name : {"run-42.cmb", "run-000042.cmb.bak", "run-000042.png", "bucket-.cmb",
                           "bucket-x.cmb", "bucket-3", "song.mp3", "campaign.json"})
    EXPECT_FALSE(IsHuntFileName(name)) << name;
}

TEST(CampaignRecordTest, ARecordReadsBackAndAnotherCampaignIsNamedByWhatDiffers) {
  testing::TemporaryFolder folder;
  CampaignSettings settings;
  settings.Seed = 7;
  settings.Runs = 100;
  settings.Program.Program = "parser";
  CampaignRecord record;
  record.Identity = CampaignIdentity(settings, "00ff", 16);
  record.Runs = 100;
  record.Done.InsertRange(0, 41);
  record.Done.Insert(50);
  WriteCampaignRecord(folder.Path().string(), record);
  const std::optional<CampaignRecord> read = ReadCampaignRecord(folder.Path().string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Identity, record.Identity);
  EXPECT_EQ(read->Seed(), 7u);
  EXPECT_EQ(read->Done.Ranges(), record.Done.Ranges());
  EXPECT_FALSE(ReadCampaignRecord(folder.File("nothing-here")));

  EXPECT_EQ(IdentityDifference(record.Identity, CampaignIdentity(settings, "00ff", 16)), "");
  CampaignSettings other = settings;
  other.Seed = 8;
  other.Corruption.Settings.Count = 5;
  const std::string difference =
      IdentityDifference(CampaignIdentity(other, "00ff", 16), record.Identity);
  EXPECT_EQ(difference, "the corruption options, the seed (\"8\" against \"7\")");
  // In the words and units the window and the command line show.
  CampaignSettings slower = settings;
  slower.Timeout = std::chrono::milliseconds(10250);
  std::string problem;
  slower.Rules = *CountingRules::Parse({"crash"}, problem);
  EXPECT_EQ(IdentityDifference(CampaignIdentity(slower, "00ff", 16), record.Identity),
            "what counts, the timeout (10.25 s against " +
                std::to_string(settings.Timeout.count() / 1000) + " s)");
  EXPECT_EQ(IdentityDifference(CampaignIdentity(settings, "00fe", 16), record.Identity),
            "the source's bytes");
  // Texts that a mode does not read change nothing.
  other = settings;
  other.Corruption.Settings.SingleAddressText = "00000010";
  EXPECT_EQ(IdentityDifference(CampaignIdentity(other, "00ff", 16), record.Identity), "");

  std::ofstream(folder.File("campaign.json")) << "{\"format\": \"something else\"}";
  EXPECT_THROW(ReadCampaignRecord(folder.Path().string()), Failure);
}

TEST(CampaignRecordTest, TheModesAreNamedAsCampaignsAlreadyWrittenNameThem) {
  // Campaigns written before are recognised by these names: a new name would make a hunt refuse
  // to go on with its own folder.
  CampaignSettings settings;
  settings.Seed = 1;
  CorruptionSettings& corruption = settings.Corruption.Settings;
  const auto modes = [&] {
    const nlohmann::json identity = CampaignIdentity(settings, "00", 1).at("corruption");
    return identity.at("value").at("mode").get<std::string>() + " " +
           identity.at("address").at("mode").get<std::string>() + " " +
           identity.at("search").at("mode").get<std::string>();
  };
  EXPECT_EQ(modes(), "random random all");
  corruption.ValueMode = ValueMode::IncreaseBy;
  corruption.AddressMode = AddressMode::AllInRange;
  corruption.SearchCondition = SearchCondition::SpecifiedByte;
  EXPECT_EQ(modes(), "inc all byte");
  corruption.ValueMode = ValueMode::WriteSpecifiedValue;
  corruption.AddressMode = AddressMode::SingleAddress;
  corruption.SearchCondition = SearchCondition::ByteRange;
  EXPECT_EQ(modes(), "set single range");
  corruption.ValueMode = ValueMode::DecreaseBy;
  corruption.AddressMode = AddressMode::RandomInRange;
  EXPECT_EQ(modes(), "dec range range");
  corruption.ValueMode = ValueMode::WriteZeroes;
  EXPECT_EQ(modes().substr(0, 4), "zero");
}

}  // namespace
}  // namespace glitchmill

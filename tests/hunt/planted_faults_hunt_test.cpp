#include <gtest/gtest.h>

#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <map>
#include <set>

#include "combos/combination_file.h"
#include "hunt/bucket_sorting.h"
#include "hunt/hunt_campaign.h"
#include "hunt/sanitizer_options.h"
#include "support/temporary_folder.h"
#ifdef __linux__
#include "support/posix/forked_child.h"
#endif
#include "support/test_programs.h"
#include "support/wine.h"
#include "support/wrapper_script.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kSourceSize = 16;

// The fault a run's rows reach: the first of bytes 1 to 7 that is no longer zero (see
// tests/platform/planted_faults.cpp), or 0.
int FaultOf(const std::string& combos) {
  std::vector<std::uint8_t> bytes(kSourceSize, 0);
  CombinationFileReader reader;
  ReadCombinationFile(
      reader, combos, [] {}, [&](const Combination& row) { bytes.at(row.Address) = row.New; });
  for (int fault = 1; fault <= 7; ++fault)
    if (bytes[static_cast<std::size_t>(fault)] != 0) return fault;
  return 0;
}

struct Hunted {
  std::map<std::uint64_t, std::string> signatureOf;  // run -> its bucket's signature
  std::set<int> faults;
  std::string sitesUnavailable;  // where this machine refuses tracing
};

// A hunt of 48 runs of one changed byte each on the planted faults, which must give exactly one
// bucket per fault reached.
Hunted HuntPlantedFaults(const testing::TemporaryFolder& folder, const std::string& program,
                         const std::string& rules, int jobs) {
  const std::string source = folder.File("zeros.bin");
  testing::WriteBytes(source, std::vector<std::uint8_t>(kSourceSize, 0));
  HuntRequest request;
  CampaignSettings& campaign = request.Campaign;
  campaign.SourcePath = source;
  campaign.Program.Program = program;
  campaign.Program.QuoteTarget = true;
  std::string problem;
  campaign.Rules = *CountingRules::Parse({rules}, problem);
#ifdef _WIN32
  campaign.Timeout = 3s;
#else
  campaign.Timeout = 1s;
#endif
  campaign.Runs = 48;
  campaign.Seed = 3;
  request.Jobs = jobs;
  request.OutFolder = folder.File("out-" + std::to_string(jobs));
  const HuntReport report = RunHunt(request, {}, nullptr);
  EXPECT_EQ(report.Ending, HuntEnding::Completed) << report.Message;
  Hunted hunted;
  hunted.sitesUnavailable = report.SitesUnavailable;
  if (!report.SitesUnavailable.empty()) return hunted;
  std::map<std::uint64_t, std::set<int>> faultsOf;  // bucket -> faults
  std::map<int, std::set<std::uint64_t>> bucketsOf;
  std::string table;
  for (const Finding& finding : report.Findings) {
    const int fault = FaultOf(request.OutFolder + "/" + finding.Combos);
    hunted.signatureOf[finding.Run] = *finding.Signature;
    hunted.faults.insert(fault);
    faultsOf[*finding.Bucket].insert(fault);
    bucketsOf[fault].insert(*finding.Bucket);
    table += "run " + std::to_string(finding.Run) + ", fault " + std::to_string(fault) + ": " +
             *finding.Signature + "\n";
  }
  SCOPED_TRACE(table);
  for (const auto& [bucket, faults] : faultsOf) EXPECT_EQ(faults.size(), 1u) << "bucket " << bucket;
  for (const auto& [fault, buckets] : bucketsOf) EXPECT_EQ(buckets.size(), 1u) << "fault " << fault;
  return hunted;
}

TEST(PlantedFaultsHuntTest, EachFaultIsOneBucketHoweverTheProgramIsBuiltOrStarted) {
  struct Case {
    const char* name;
    std::string program;
    const char* rules;
    std::set<int> faults;
  };
#ifdef _WIN32
  // The C library's abort exits with 3 there; Wine ends a stack overflow with 1.
  const std::set<int> reached = testing::RunningUnderWine() ? std::set<int>{1, 2, 3, 5, 6}
                                                     : std::set<int>{1, 2, 3, 4, 5, 6};
  std::vector<Case> cases = {{"plain", testing::programs::kPlantedFaults, "crash,hang", reached}};
#else
  const std::set<int> all = {1, 2, 3, 4, 5, 6, 7};
  testing::TemporaryFolder scripts;
  std::vector<Case> cases = {
      {"plain", testing::programs::kPlantedFaults, "crash,hang", all},
      {"stripped", testing::programs::kPlantedFaultsStripped, "crash,hang", all},
      {"with AddressSanitizer", testing::programs::kPlantedFaultsAsan, "crash,hang", all},
      // The shell exits with 128 and the signal: the crash is its child's, and so is the site.
      {"under a wrapper script, in a path with a space",
       testing::WriteWrapperScript(scripts, testing::programs::kPlantedFaultsStripped).Script,
       "crash,hang,nonzero", all},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryFolder folder;
    const Hunted one = HuntPlantedFaults(folder, c.program, c.rules, 1);
    if (!one.sitesUnavailable.empty()) GTEST_SKIP() << one.sitesUnavailable;
    const Hunted two = HuntPlantedFaults(folder, c.program, c.rules, 2);
    EXPECT_EQ(one.faults, c.faults);
    // The same runs in the same buckets, whatever the jobs.
    EXPECT_EQ(one.signatureOf, two.signatureOf);
  }
}

#ifndef _WIN32
TEST(PlantedFaultsHuntTest, ASanitizersReportIsACrashWhateverTheProgramThenExitsWith) {
  // The user's own options, which let the program exit with 1 after its report.
  ::setenv("ASAN_OPTIONS", "abort_on_error=0:detect_leaks=0", 1);
  testing::TemporaryFolder folder;
  const Hunted hunted =
      HuntPlantedFaults(folder, testing::programs::kPlantedFaultsAsan, "crash", 2);
  ::unsetenv("ASAN_OPTIONS");
  if (!hunted.sitesUnavailable.empty()) GTEST_SKIP() << hunted.sitesUnavailable;
  EXPECT_EQ(hunted.faults, (std::set<int>{1, 2, 3, 4, 5, 7}));
  for (const auto& [run, signature] : hunted.signatureOf) {
    if (signature.find("Validate") != std::string::npos) continue;  // the abort
    EXPECT_EQ(signature.rfind("crash 6 at AddressSanitizer: ", 0), 0u) << signature;
  }
}
#endif

#ifdef __linux__
// What a container's rules do to ptrace: refused, with EPERM.
std::string RefuseTracing() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    return "could not refuse tracing";
  return "";
}

TEST(PlantedFaultsHuntTest, WhereTracingIsRefusedCrashesGoByOutcomeAndCodeAndThatIsSaid) {
  testing::TemporaryFolder folder;
  const std::string problem = testing::RunInForkedChild(RefuseTracing, [&]() -> std::string {
    const std::string source = folder.File("zeros.bin");
    testing::WriteBytes(source, std::vector<std::uint8_t>(kSourceSize, 0));
    HuntRequest request;
    request.Campaign.SourcePath = source;
    request.Campaign.Program.Program = testing::programs::kPlantedFaults;
    request.Campaign.Timeout = 1s;
    request.Campaign.Runs = 24;
    request.Campaign.Seed = 3;
    request.Jobs = 2;
    request.OutFolder = folder.File("out");
    const HuntReport report = RunHunt(request, {}, nullptr);
    if (report.Ending != HuntEnding::Completed) return "not completed: " + report.Message;
    if (report.SitesUnavailable.find("refused") == std::string::npos)
      return "not said: \"" + report.SitesUnavailable + "\"";
    if (report.Findings.empty()) return "no findings";
    for (const Finding& finding : report.Findings)
      if (finding.Site) return "a site after all: " + *finding.Signature;
    return "";
  });
  EXPECT_EQ(problem, "");
}
#endif

TEST(SanitizerOptionsTest, TheHuntSetsWhatTheUserLeftAndSaysSo) {
  struct Case {
    std::map<std::string, std::string> set;
    bool readingStacks;
    std::vector<std::string> names;  // of the variables the hunt sets
    bool saysLeaks;
  };
  const Case cases[] = {
      {{}, true, {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}, false},
      {{{"ASAN_OPTIONS", "halt_on_error=0"}}, true, {"UBSAN_OPTIONS", "LSAN_OPTIONS"}, false},
      {{{"ASAN_OPTIONS", "detect_leaks=1"}, {"UBSAN_OPTIONS", ""}},
       true,
       {"ASAN_OPTIONS", "LSAN_OPTIONS"},
       true},
      {{{"ASAN_OPTIONS", "detect_leaks=1:detect_leaks=0"}},
       true,
       {"UBSAN_OPTIONS", "LSAN_OPTIONS"},
       false},
      {{{"LSAN_OPTIONS", "verbosity=1"}},
       true,
       {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"},
       true},
      {{{"ASAN_OPTIONS", "detect_leaks=1"}}, false, {"UBSAN_OPTIONS"}, false},
  };
  for (const Case& c : cases) {
    const SanitizerOptions chosen = ChooseSanitizerOptions(
        [&](const char* name) -> std::optional<std::string> {
          const auto found = c.set.find(name);
          if (found == c.set.end()) return std::nullopt;
          return found->second;
        },
        c.readingStacks);
    std::vector<std::string> names;
    for (const auto& [name, value] : chosen.Environment) names.push_back(name);
    EXPECT_EQ(names, c.names);
    std::string notes;
    for (const std::string& note : chosen.Notes) notes += note + "\n";
    EXPECT_EQ(notes.find("options set for the runs") != std::string::npos, !c.names.empty()) << notes;
    EXPECT_EQ(notes.find("exclude each other") != std::string::npos, c.saysLeaks) << notes;
  }
  EXPECT_EQ(ChooseSanitizerOptions([](const char*) { return std::nullopt; }, true).Environment[0],
            (std::pair<std::string, std::string>{"ASAN_OPTIONS",
                                                 "abort_on_error=1:detect_leaks=0:symbolize=1"}));
  // The user's options stay; only the leak checks a tracer rules out are turned off after them.
  const auto users = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "ASAN_OPTIONS") return "detect_leaks=1:abort_on_error=1";
    return std::nullopt;
  };
  EXPECT_EQ(ChooseSanitizerOptions(users, true).Environment[0].second,
            "detect_leaks=1:abort_on_error=1:detect_leaks=0");
}

}  // namespace
}  // namespace glitchmill

#include <gtest/gtest.h>

#include "hunt/bucket_sorting.h"
#include "hunt/finding_site.h"

namespace glitchmill {
namespace {

// Stacks as a traced run reads them: with symbols, stripped (functions by their start), a
// sanitizer's frames, an overflow.
TEST(FindingSiteTest, TheProgramsOwnFramesMakeTheSiteTheFaultingOneByItsInstruction) {
  const StackFrame raise{"raise", "libc.so.6", 0x3c0f0, 0x3c0e0};
  const StackFrame header{"ReadHeader", "parser", 0x1176, 0x1150};
  const StackFrame parse{"Parse", "parser", 0x1230, 0x1200};
  const StackFrame main{"main", "parser", 0x1290, 0x1280};
  const StackFrame start{"__libc_start_call_main", "libc.so.6", 0x271ca, 0x27150};
  const StackFrame strippedHeader{"", "parser", 0x1176, 0x1150};
  const StackFrame strippedParse{"", "parser", 0x1230, 0x1200};
  const StackFrame noUnwindData{"", "parser", 0x1290, std::nullopt};
  struct Case {
    std::vector<StackFrame> frames;
    std::uint32_t code;
    bool overflow;
    std::optional<std::string> site;
  };
  const Case cases[] = {
      {{header, parse, main, start}, 11, false, "ReadHeader+0x26 < Parse < main"},
      // An abort: the innermost frame is the runtime's, so the program's is a call.
      {{raise, header, parse, main}, 6, false, "ReadHeader < Parse < main"},
      {{strippedHeader, strippedParse, noUnwindData}, 11, false,
       "parser+0x1176 < parser+0x1200 < parser+0x1290"},
      // A hang's loop is anywhere in its function.
      {{header, parse, main}, 0, false, "ReadHeader < Parse < main"},
      {{header, header, header, header}, 11, true,
       "stack overflow in ReadHeader < ReadHeader < ReadHeader"},
      {{raise, start}, 6, false, std::nullopt},
      {{}, 11, false, std::nullopt},
  };
  for (const Case& c : cases) {
    StackReading reading;
    reading.Frames = c.frames;
    reading.Code = c.code;
    reading.StackOverflow = c.overflow;
    EXPECT_EQ(CrashSite(reading, ""), c.site) << (c.site ? *c.site : "none");
  }
  StackReading reading;
  reading.Frames = {header, strippedParse};
  EXPECT_EQ(StackLines(reading),
            (std::vector<std::string>{"ReadHeader+0x26 (parser+0x1176)", "parser+0x1230"}));
}

TEST(FindingSiteTest, ASiteNamesAFunctionWithoutItsReturnTypeAndParameters) {
  const std::pair<const char*, const char*> cases[] = {
      {"ReadHeader", "ReadHeader"},
      {"(anonymous namespace)::ReadHeader(std::vector<char, std::allocator<char> > const&)",
       "(anonymous namespace)::ReadHeader"},
      {"void std::this_thread::sleep_for<long, std::ratio<1l, 1l> >(std::chrono::duration<long, "
       "std::ratio<1l, 1l> > const&)",
       "std::this_thread::sleep_for<long, std::ratio<1l, 1l> >"},
      {"Parser::Read(int) const", "Parser::Read"},
      {"std::function<void ()>::operator()() const", "std::function<void ()>::operator()"},
      {"operator new(unsigned long)", "operator new"},
      {"(anonymous namespace)::Descend(int)", "(anonymous namespace)::Descend"},
  };
  for (const auto& [name, shortName] : cases) EXPECT_EQ(ShortFunctionName(name), shortName);
}

TEST(FindingSiteTest, ASanitizersReportGivesTheSiteWithoutAddresses) {
  struct Case {
    const char* output;
    std::optional<std::string> site;
  };
  const Case cases[] = {
      {"==1==ERROR\nSUMMARY: AddressSanitizer: SEGV (/p/parser+0x1d2) in ReadChunk\n",
       "AddressSanitizer: SEGV in ReadChunk"},
      {"SUMMARY: AddressSanitizer: heap-buffer-overflow /src/f.c:12 in ReadChunk\n",
       "AddressSanitizer: heap-buffer-overflow /src/f.c:12 in ReadChunk"},
      {"f.c:12:5: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented\n",
       "f.c:12:5: runtime error: signed integer overflow"},
      {"SUMMARY: AddressSanitizer: stack-overflow /src/f.c:41 in Descend\n",
       "AddressSanitizer: stack-overflow in Descend"},
      {"nothing wrong here\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizerSite(c.output), c.site) << c.output;
  // The report wins over the frames.
  StackReading reading;
  reading.Code = 6;
  reading.Frames = {{"main", "parser", 0x1290, 0x1280}};
  EXPECT_EQ(CrashSite(reading, cases[0].output), "AddressSanitizer: SEGV in ReadChunk");
}

TEST(FindingSiteTest, TheSystemsAndRuntimesFramesArePassedOver) {
  // A hang on Windows as the debug API reads it, once with Windows' names, once with Wine's.
  for (const char* system : {"KERNELBASE.dll", "kernelbase.dll"}) {
    StackReading reading;
    reading.Frames = {{"", "ntdll.dll", 0x9d4f4, {}},          {"", system, 0x75550, {}},
                      {"", "libwinpthread-1.dll", 0x2a1c, {}}, {"", "parser.exe", 0x173a9, {}},
                      {"", "parser.exe", 0x1410, 0x1400},      {"", "parser.exe", 0x13c0, {}},
                      {"", "parser.exe", 0x1010, {}}};
    EXPECT_EQ(CrashSite(reading, ""),
              "parser.exe+0x173a9 < parser.exe+0x1400 < parser.exe+0x13c0");
  }
}

TEST(BucketSorterTest, ABucketIsAnOutcomeCodeAndSiteNumberedInTheOrderTheyCame) {
  Finding known;
  known.Signature = "crash 11 at ReadHeader+0x26 < main";
  BucketSorter sorter({known});
  const auto sorted = [&](FindingKind kind, std::optional<std::uint32_t> code,
                          std::optional<std::string> site) {
    Finding finding;
    finding.Outcome = kind;
    finding.Code = code;
    finding.Site = std::move(site);
    sorter.Sort(finding);
    return std::pair{*finding.Bucket, *finding.Signature};
  };
  EXPECT_EQ(sorted(FindingKind::Crash, 11, "ReadHeader+0x26 < main"),
            std::pair(std::uint64_t{1}, std::string("crash 11 at ReadHeader+0x26 < main")));
  EXPECT_EQ(sorted(FindingKind::Crash, 11, "ReadHeader+0x41 < main").first, 2u);
  EXPECT_EQ(sorted(FindingKind::Crash, 11, std::nullopt),
            std::pair(std::uint64_t{3}, std::string("crash 11")));
  EXPECT_EQ(sorted(FindingKind::Hang, std::nullopt, "Spin < main"),
            std::pair(std::uint64_t{4}, std::string("hang at Spin < main")));
  EXPECT_EQ(sorted(FindingKind::Exit, 4, std::nullopt),
            std::pair(std::uint64_t{5}, std::string("exit 4")));
  EXPECT_EQ(sorted(FindingKind::Crash, 11, "ReadHeader+0x41 < main").first, 2u);
}

}  // namespace
}  // namespace glitchmill

#include <gtest/gtest.h>

#include "hunt/bucket_sorting.h"
#include "hunt/finding_site.h"

namespace glitchmill {
namespace {

#ifndef _WIN32
// gdb's batch output as it reads a crash with symbols, one without, and programs that ended.
TEST(GdbOutputTest, TheCrashingThreadsOwnFramesMakeTheSite) {
  const char* withSymbols =
      "Program received signal SIGSEGV, Segmentation fault.\n"
      "__pthread_kill_implementation (threadid=<optimized out>, signo=signo@entry=11) at "
      "./nptl/pthread_kill.c:44\n"
      "#0  __pthread_kill_implementation (threadid=<optimized out>, signo=signo@entry=11) at "
      "./nptl/pthread_kill.c:44\n"
      "#1  0x00007ffff76a8f4f in __pthread_kill_internal (signo=11) at ./nptl/pthread_kill.c:78\n"
      "#2  0x00007ffff7659fb2 in __GI_raise (sig=11) at ../sysdeps/posix/raise.c:26\n"
      "#3  0x00005555555551a6 in (anonymous namespace)::Crash () at f.cpp:3\n"
      "#4  0x00005555555551b4 in std::function<void ()>::operator()() const (this=0x1) at f.cpp:4\n"
      "#5  0x00005555555551c7 in main (argc=<optimized out>) at f.cpp:5\n"
      "Mapped address spaces:\n"
      "          Start Addr           End Addr       Size     Offset  Perms  objfile\n"
      "      0x555555555000     0x555555556000     0x1000     0x1000  r-xp   /tmp/f\n"
      "      0x7ffff7600000     0x7ffff7800000   0x200000    0x26000  r-xp   "
      "/usr/lib/x86_64-linux-gnu/libc.so.6\n";
  DebuggedRun run = ReadGdbOutput(withSymbols);
  EXPECT_EQ(run.Ending, ProgramEnding::Crashed);
  EXPECT_EQ(run.Code, 11u);
  ASSERT_EQ(run.Frames.size(), 6u);
  EXPECT_EQ(run.Frames[1].Module, "libc.so.6");
  EXPECT_EQ(CrashSite(run),
            "(anonymous namespace)::Crash < std::function<void ()>::operator()() const < main");

  const char* stripped =
      "Program received signal SIGABRT, Aborted.\n"
      "#0  0x00007ffff7e0dfb2 in ?? () from /lib/x86_64-linux-gnu/libc.so.6\n"
      "#1  0x0000555555555176 in ?? ()\n"
      "#2  0x0000555555555184 in ?? ()\n"
      "          Start Addr           End Addr       Size     Offset objfile\n"
      "      0x555555555000     0x555555556000     0x1000     0x1000 /tmp/parser\n";
  run = ReadGdbOutput(stripped);
  EXPECT_EQ(run.Code, 6u);
  EXPECT_EQ(CrashSite(run), "parser+0x1176 < parser+0x1184");

  for (const auto& [output, code] :
       {std::pair{"[Inferior 1 (process 7) exited with code 012]\n", 10u},
        std::pair{"[Inferior 1 (process 7) exited normally]\n", 0u}}) {
    run = ReadGdbOutput(output);
    EXPECT_EQ(run.Ending, ProgramEnding::Exited);
    EXPECT_EQ(run.Code, code);
    EXPECT_EQ(CrashSite(run), std::nullopt);
  }
}
#endif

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
      {"nothing wrong here\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizerSite(c.output), c.site) << c.output;
  // The report wins over the frames.
  DebuggedRun run;
  run.Ending = ProgramEnding::Crashed;
  run.Frames = {{"main", "parser", 0}};
  run.Output = cases[0].output;
  EXPECT_EQ(CrashSite(run), "AddressSanitizer: SEGV in ReadChunk");
}

TEST(FindingSiteTest, TheSystemsAndRuntimesFramesArePassedOver) {
  // A hang on Windows as the debug API reads it, once with Windows' names, once with Wine's.
  for (const char* system : {"KERNELBASE.dll", "kernelbase.dll"}) {
    DebuggedRun run;
    run.Ending = ProgramEnding::TimedOut;
    run.Frames = {{"", "ntdll.dll", 0x9d4f4},          {"", system, 0x75550},
                  {"", "libwinpthread-1.dll", 0x2a1c}, {"", "parser.exe", 0x173a9},
                  {"", "parser.exe", 0x1410},          {"", "parser.exe", 0x13c0},
                  {"", "parser.exe", 0x1010}};
    EXPECT_EQ(CrashSite(run), "parser.exe+0x173a9 < parser.exe+0x1410 < parser.exe+0x13c0");
  }
}

TEST(BucketSorterTest, SitesAreReadUntilTwentyReRunsInARowFindNoNewOne) {
  BucketSorter sorter;
  int reRuns = 0;
  const auto crashAt = [&](std::string function) {
    return [&reRuns, function] {
      ++reRuns;
      DebuggedRun run;
      run.Ending = ProgramEnding::Crashed;
      run.Code = 11;
      run.Frames = {{function, "parser", 0}};
      return run;
    };
  };
  const auto sorted = [&](std::uint64_t run, const std::string& function) {
    Finding finding;
    finding.Run = run;
    finding.Outcome = FindingKind::Crash;
    finding.Code = 11;
    sorter.Sort(finding, crashAt(function));
    return finding;
  };
  EXPECT_EQ(sorted(0, "ReadHeader").Signature, "crash 11 at ReadHeader");
  for (std::uint64_t run = 1; run <= 5; ++run) sorted(run, "ReadChunk");
  // 4 re-runs without a new site so far; 16 more make 20.
  for (std::uint64_t run = 6; run < 22; ++run) EXPECT_EQ(sorted(run, "ReadHeader").Bucket, 1);
  EXPECT_EQ(reRuns, 22);
  // No more re-runs: the next joins the bucket of its code with the most findings.
  const Finding late = sorted(22, "Elsewhere");
  EXPECT_EQ(reRuns, 22);
  EXPECT_EQ(late.Site, std::nullopt);
  EXPECT_EQ(late.Signature, "crash 11 at ReadHeader");
  // A hang's site is where it was at the timeout; a re-run that crashed instead says nothing.
  Finding hang;
  hang.Outcome = FindingKind::Hang;
  sorter.Sort(hang, [] {
    DebuggedRun run;
    run.Ending = ProgramEnding::TimedOut;
    run.Frames = {{"nanosleep", "libc.so.6", 0}, {"Wait", "parser", 0}, {"main", "parser", 0}};
    return run;
  });
  EXPECT_EQ(hang.Signature, "hang at Wait < main");
  EXPECT_EQ(hang.Bucket, 3);
  Finding other;
  other.Outcome = FindingKind::Hang;
  sorter.Sort(other, crashAt("Elsewhere"));
  EXPECT_EQ(other.Signature, "hang at Wait < main");
  EXPECT_EQ(other.Site, std::nullopt);
  // Exits are never re-run.
  Finding exit;
  exit.Outcome = FindingKind::Exit;
  exit.Code = 4;
  sorter.Sort(exit, crashAt("never"));
  EXPECT_EQ(exit.Signature, "exit 4");
  EXPECT_EQ(reRuns, 23);
}

}  // namespace
}  // namespace glitchmill

// Times searches for the rows that matter among 10,000 rows against a small test program that
// takes 20 ms a run, with one and two runs at once, and prints the runs each used against the
// bound and the wall time with two runs at once as a share of the time with one.
//
//   glitchmill-narrow-bench FOLDER [REPEATS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "narrowing/narrowing_session.h"

namespace {

using namespace glitchmill;

constexpr std::size_t kRows = 10000;

struct Measure {
  double seconds = 0;
  std::int64_t runsUsed = 0;
  std::int64_t runsMade = 0;
  std::int64_t bound = 0;
  std::size_t found = 0;
};

Measure RunOnce(NarrowingRequest request, int jobs) {
  request.Search.Jobs = jobs;
  const auto start = std::chrono::steady_clock::now();
  const NarrowingReport report = RunNarrowing(request, {}, nullptr);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!report.Search.Final() || !report.Search.Inconsistency.empty()) {
    std::fprintf(stderr, "search failed: %s %s\n", report.Search.Message.c_str(),
                 report.Search.Inconsistency.c_str());
    std::exit(1);
  }
  return {seconds, report.Search.RunsUsed, report.Search.RunsMade, report.Search.Bound,
          report.Search.Found.size()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [REPEATS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // A source of zero bytes; row i writes 55 at address i.
  const std::string source = (folder / "source.bin").string();
  std::ofstream(source, std::ios::binary) << std::string(kRows, '\0');
  std::vector<SearchedRow> rows;
  for (std::size_t row = 0; row < kRows; ++row)
    rows.push_back({row, Combination{0, 0x55, static_cast<std::uint32_t>(row)}});

  std::printf("%zu rows, a test program of 20 ms a run; medians of %d searches\n\n", kRows,
              repeats);
  std::printf(
      "| k | rows matter | question | runs used, 1 job | 2 jobs | bound | runs made, 2 jobs | 1 "
      "job | 2 jobs | 2 jobs / 1 job |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::vector<double> smallestShares;
  std::vector<double> eachShares;
  std::mt19937 random(16);
  for (const std::size_t k : {1, 2, 4, 8}) {
    std::set<std::size_t> chosen;
    while (chosen.size() < k) chosen.insert(random() % kRows);
    std::string addresses;
    for (const std::size_t row : chosen)
      addresses += (addresses.empty() ? "" : ",") + std::to_string(row);
    for (const bool together : {false, true}) {
      NarrowingRequest request;
      request.SourcePath = source;
      request.TargetPath = (folder / "found.bin").string();
      request.Program = {
          GLITCHMILL_BENCH_SUBJECT, "",
          std::string(" ") + (together ? "all:" : "any:") + addresses + " crash sleep:20", true,
          true};
      request.Rule = *OutcomeRule::Parse("crash");
      request.Timeout = std::chrono::seconds(10);
      request.Search.Question = together ? SearchQuestion::SmallestSet : SearchQuestion::EachRow;
      request.Rows = rows;
      std::vector<double> one;
      std::vector<double> two;
      Measure serial;
      Measure parallel;
      for (int repeat = 0; repeat < repeats; ++repeat) {
        serial = RunOnce(request, 1);
        one.push_back(serial.seconds);
        parallel = RunOnce(request, 2);
        two.push_back(parallel.seconds);
      }
      if (serial.found != k || parallel.found != k) {
        std::fprintf(stderr, "found %zu and %zu rows, not %zu\n", serial.found, parallel.found, k);
        return 1;
      }
      const double share = Median(two) / Median(one);
      (together ? smallestShares : eachShares).push_back(share);
      std::printf("| %zu | %s | %s | %lld | %lld | %lld | %lld | %.2f s | %.2f s | %.2f |\n", k,
                  together ? "together" : "each alone", together ? "smallest set" : "--each",
                  static_cast<long long>(serial.runsUsed),
                  static_cast<long long>(parallel.runsUsed), static_cast<long long>(serial.bound),
                  static_cast<long long>(parallel.runsMade), Median(one), Median(two), share);
    }
  }
  std::printf("\n2 jobs / 1 job, median over k: smallest set %.2f (k = 1: %.2f), --each %.2f\n",
              Median(smallestShares), smallestShares.front(), Median(eachShares));
  return 0;
}

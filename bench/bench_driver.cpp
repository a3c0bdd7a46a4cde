// Times whole glitchmill-cli processes on a 64 MiB and a 1 GiB file against the naive reference,
// cp and, when given, the careful reference, alternating the workloads run by run, and prints
// medians, rates, peak memory and ratios.
//
//   glitchmill-bench FOLDER [RUNS [CAREFUL_REFERENCE]]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kFileSize = std::size_t{64} << 20;
constexpr std::size_t kLargeFileSize = std::size_t{1} << 30;

struct Sample {
  double seconds = 0;
  long peakKiB = 0;
};

struct Workload {
  std::string name;
  std::vector<std::string> command;
  double iterations = 0;
  std::vector<Sample> samples;
};

// One of the workloads measured against the careful reference (or cp), with its goal.
struct Comparison {
  std::string name;       // ours
  std::string reference;  // the workload it is measured against
  double mostRatio;       // ours / reference at most
  double mostPeakMiB;     // 0: no goal for memory
};

void WriteRandomFile(const std::string& path, std::size_t size, std::uint64_t seed) {
  std::ofstream file(path, std::ios::binary);
  // A small buffer: every child started later counts this process's peak memory as its own
  // until it execs.
  std::vector<char> bytes(std::size_t{1} << 20);
  std::mt19937_64 random(seed);
  for (std::size_t done = 0; done < size; done += bytes.size()) {
    for (auto& byte : bytes) byte = static_cast<char>(random());
    file.write(bytes.data(), static_cast<std::streamsize>(std::min(bytes.size(), size - done)));
  }
}

Sample RunOnce(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // posix_spawn, not fork: a forked child would count the pages it copies from this process.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start: %s\n", command.front().c_str());
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.front().c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

template <typename Field>
double Median(const std::vector<Sample>& samples, Field field) {
  std::vector<double> values;
  for (const auto& sample : samples) values.push_back(static_cast<double>(field(sample)));
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [RUNS [CAREFUL_REFERENCE]]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string careful = argc > 3 ? argv[3] : "";
  const std::string source = (folder / "source.bin").string();
  const std::string large = (folder / "large.bin").string();
  const std::string sparse = (folder / "sparse.bin").string();
  // Each side writes a target of its own, as a user repeating a command does. On one shared
  // target, each side would delete the file the other had just written, and a file emptied and
  // rewritten in place (the references', cp's) is being written out by ext4 when it closes: its
  // deletion waits for that, which cost whoever came next up to 2.4 s of a 1 GiB copy.
  const std::string target = (folder / "target.bin").string();
  const std::string referenceTarget = (folder / "reference-target.bin").string();
  const std::string combos = (folder / "run.cmb").string();
  const std::string log = (folder / "reference.log").string();
  WriteRandomFile(source, kFileSize, 20261216);
  WriteRandomFile(large, kLargeFileSize, 42);
  // 4 GiB of holes: only its first 2 GiB can be reached.
  std::ofstream(sparse, std::ios::binary).close();
  std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);

  const std::string cli = GLITCHMILL_CLI_PATH;
  auto corrupt = [&](const std::string& input, std::vector<std::string> extra) {
    std::vector<std::string> command = {cli, "corrupt", input, "--target", target, "--seed", "1"};
    command.insert(command.end(), extra.begin(), extra.end());
    return command;
  };
  auto with = [&](std::vector<std::string> extra) { return corrupt(source, std::move(extra)); };
  auto fast = [&](const std::string& input, std::vector<std::string> extra) {
    std::vector<std::string> command = {careful, "--src", input, "--dst", referenceTarget};
    command.insert(command.end(), extra.begin(), extra.end());
    return command;
  };
  std::vector<Workload> workloads = {
      {"W1 random 10M", with({"--count", "10000000"}), 1e7, {}},
      {"W2 all 64 MiB inc",
       with({"--address", "all:00000000-03FFFFFF", "--value", "inc:01"}),
       double(kFileSize),
       {}},
      {"W3 1M log+combos", with({"--count", "1000000", "--log", "--combos", combos}), 1e6, {}},
      {"W3 without combos", with({"--count", "1000000", "--log"}), 1e6, {}},
      {"W4 random 999999999", with({"--count", "999999999"}), 999999999, {}},
      {"W5 random 671089", with({"--count", "671089"}), 671089, {}},
      {"W6 1 GiB random 10M", corrupt(large, {"--count", "10000000"}), 1e7, {}},
      {"W7 1 GiB random 1000", corrupt(large, {"--count", "1000"}), 1000, {}},
      {"sparse 4 GiB 1000", corrupt(sparse, {"--count", "1000"}), 1000, {}},
      {"reference 10M", {GLITCHMILL_REFERENCE_PATH, source, referenceTarget, "10000000", "1"}, 1e7, {}},
      {"reference 1M", {GLITCHMILL_REFERENCE_PATH, source, referenceTarget, "1000000", "1"}, 1e6, {}},
      {"cp 64 MiB", {"/bin/cp", source, referenceTarget}, double(kFileSize), {}},
      {"cp 1 GiB", {"/bin/cp", large, referenceTarget}, double(kLargeFileSize), {}},
  };
  std::vector<Comparison> comparisons = {
      {"W7 1 GiB random 1000", "cp 1 GiB", 1.2, 0},
      {"sparse 4 GiB 1000", "", 0, 64},
  };
  if (!careful.empty()) {
    // The careful reference, side by side with each workload of ours.
    workloads.push_back({"careful W1", fast(source, {"--count", "10000000", "--seed", "1"}), 1e7, {}});
    workloads.push_back({"careful W2",
                         fast(source, {"--count", "67108864", "--mode", "range-all", "--op", "inc:1"}),
                         double(kFileSize),
                         {}});
    workloads.push_back(
        {"careful W3", fast(source, {"--count", "1000000", "--seed", "1", "--rows", "--log", log}), 1e6, {}});
    workloads.push_back({"careful W4", fast(source, {"--count", "999999999", "--seed", "1"}), 999999999, {}});
    workloads.push_back({"careful W5", fast(source, {"--count", "671089", "--seed", "1"}), 671089, {}});
    workloads.push_back({"careful W6", fast(large, {"--count", "10000000", "--seed", "1"}), 1e7, {}});
    comparisons.insert(comparisons.begin(),
                       {{"W1 random 10M", "careful W1", 1.0, 0},
                        {"W2 all 64 MiB inc", "careful W2", 1.0, 16},
                        {"W3 1M log+combos", "careful W3", 1.0, 0},
                        {"W4 random 999999999", "careful W4", 1.0, 0},
                        {"W5 random 671089", "careful W5", 1.0, 0},
                        {"W6 1 GiB random 10M", "careful W6", 1.5, 0}});
  }
  // Each workload measured against another runs right after it, so that the two meet the same
  // machine: the page cache, the disk's write-back, a neighbour's load.
  for (const Comparison& comparison : comparisons) {
    const auto named = [&](const std::string& name) {
      return std::find_if(workloads.begin(), workloads.end(),
                          [&](const Workload& w) { return w.name == name; });
    };
    auto reference = named(comparison.reference);
    if (reference == workloads.end()) continue;
    Workload moved = std::move(*reference);
    workloads.erase(reference);
    workloads.insert(named(comparison.name) + 1, std::move(moved));
  }
  for (int run = 0; run < runs; ++run) {
    for (auto& workload : workloads) workload.samples.push_back(RunOnce(workload.command));
    std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
  }

  std::map<std::string, double> median;
  std::map<std::string, double> peak;
  std::printf("%-22s %12s %16s %14s\n", "workload", "median s", "iterations/s", "peak MiB");
  for (const auto& workload : workloads) {
    median[workload.name] = Median(workload.samples, [](const Sample& s) { return s.seconds; });
    peak[workload.name] = Median(workload.samples, [](const Sample& s) { return s.peakKiB; });
    std::printf("%-22s %12.3f %16.0f %14.1f\n", workload.name.c_str(), median[workload.name],
                workload.iterations / median[workload.name], peak[workload.name] / 1024.0);
  }
  const double w1Ratio = median["reference 10M"] / median["W1 random 10M"];
  const double w2Ratio = median["W2 all 64 MiB inc"] / median["cp 64 MiB"];
  const double w3Ratio = median["reference 1M"] / median["W3 1M log+combos"];
  const double comboBytes = (peak["W3 1M log+combos"] - peak["W3 without combos"]) * 1024.0 / 1e6;
  const double memoryLimitMiB = kFileSize / 1048576.0 + 32;
  double worstPeak = 0;
  for (const auto& [name, kib] : peak) {
    // The 64 MiB workloads: W6 holds its 1 GiB file in memory on purpose.
    if (name.rfind("W", 0) == 0 && name.rfind("W6", 0) != 0 && name.rfind("W7", 0) != 0)
      worstPeak = std::max(worstPeak, kib / 1024.0);
  }
  std::printf("\nW1 speed-up over the reference: %.1fx (target >= 50x)\n", w1Ratio);
  std::printf("W2 time / cp time:              %.2fx (target <= 3x)\n", w2Ratio);
  std::printf("W3 speed-up over the reference: %.1fx (target >= 15x)\n", w3Ratio);
  std::printf("W4 median:                      %.2f s (target < 15 s)\n",
              median["W4 random 999999999"]);
  std::printf("worst peak memory (64 MiB):     %.1f MiB (target <= %.0f MiB)\n", worstPeak,
              memoryLimitMiB);
  std::printf("memory per collected combination: %.1f bytes (target <= 16)\n", comboBytes);

  std::printf("\n| workload | Glitchmill | against | ratio | goal | peak MiB |\n|---|---|---|---|---|---|\n");
  for (const Comparison& c : comparisons) {
    const double ours = median[c.name];
    const std::string against =
        c.reference.empty() ? "-" : c.reference + std::string(" ") + std::to_string(median[c.reference]).substr(0, 5) + " s";
    const std::string ratio =
        c.reference.empty() ? "-" : std::to_string(ours / median[c.reference]).substr(0, 4);
    std::string goal;
    if (c.mostRatio > 0) goal = "<= " + std::to_string(c.mostRatio).substr(0, 3) + "x";
    if (c.mostPeakMiB > 0) goal += (goal.empty() ? "" : ", ") + std::string("<= ") + std::to_string(int(c.mostPeakMiB)) + " MiB";
    std::printf("| %s | %.3f s | %s | %s | %s | %.1f |\n", c.name.c_str(), ours, against.c_str(),
                ratio.c_str(), goal.c_str(), peak[c.name] / 1024.0);
  }
  return 0;
}

// Times whole glitchmill-cli processes on a 64 MiB file against the naive reference and cp,
// alternating the workloads run by run, and prints medians, rates, peak memory and ratios.
//
//   glitchmill-bench FOLDER [RUNS]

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

namespace {

constexpr std::size_t kFileSize = std::size_t{64} << 20;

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

Sample RunOnce(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    ::_exit(127);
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
    std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string source = (folder / "source.bin").string();
  const std::string target = (folder / "target.bin").string();
  const std::string combos = (folder / "run.cmb").string();
  {
    std::vector<char> bytes(kFileSize);
    std::mt19937_64 random(20261216);
    for (auto& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(source, std::ios::binary).write(bytes.data(), bytes.size());
  }

  const std::string cli = GLITCHMILL_CLI_PATH;
  const std::vector<std::string> base = {cli, "corrupt", source, "--target", target, "--seed", "1"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> command = base;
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
      {"reference 10M", {GLITCHMILL_REFERENCE_PATH, source, target, "10000000", "1"}, 1e7, {}},
      {"reference 1M", {GLITCHMILL_REFERENCE_PATH, source, target, "1000000", "1"}, 1e6, {}},
      {"cp 64 MiB", {"/bin/cp", source, target}, double(kFileSize), {}},
  };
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
    if (name.rfind("W", 0) == 0) worstPeak = std::max(worstPeak, kib / 1024.0);
  }
  std::printf("\nW1 speed-up over the reference: %.1fx (target >= 50x)\n", w1Ratio);
  std::printf("W2 time / cp time:              %.2fx (target <= 3x)\n", w2Ratio);
  std::printf("W3 speed-up over the reference: %.1fx (target >= 15x)\n", w3Ratio);
  std::printf("W4 median:                      %.2f s (target < 15 s)\n",
              median["W4 random 999999999"]);
  std::printf("worst peak memory:              %.1f MiB (target <= %.0f MiB)\n", worstPeak,
              memoryLimitMiB);
  std::printf("memory per collected combination: %.1f bytes (target <= 16)\n", comboBytes);
  return 0;
}

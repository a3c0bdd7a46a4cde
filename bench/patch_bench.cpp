// Times reading and writing patches: three small hostile patches that describe far more than
// rows can say (each must be read or refused in under a second and 64 MiB), and a BPS of a
// 64 MiB source with 1,000,000 changed bytes, read back and written from 1,000,000 rows in
// random order (each under a second). Prints the median of ROUNDS runs and the peak memory of
// the process during the run, against its goal.
//
//   glitchmill-patch-bench FOLDER [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "combos/combination_list.h"
#include "common/failure.h"
#include "patches/bps_patch.h"
#include "patches/crc32.h"
#include "patches/patch_exchange.h"

using namespace glitchmill;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The peak resident memory since the last reset, in MiB (Linux; 0 elsewhere).
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

Bytes WrappedBps(std::uint64_t sourceSize, std::uint64_t targetSize, const Bytes& actions,
                 const Bytes& source) {
  Bytes patch = {'B', 'P', 'S', '1'};
  AppendBpsNumber(patch, sourceSize);
  AppendBpsNumber(patch, targetSize);
  AppendBpsNumber(patch, 0);
  patch.insert(patch.end(), actions.begin(), actions.end());
  const auto putCrc = [&](const Bytes& bytes) {
    Crc32 crc;
    crc.Add(bytes.data(), bytes.size());
    for (int k = 0; k < 4; ++k) patch.push_back(static_cast<std::uint8_t>(crc.Value() >> (8 * k)));
  };
  putCrc(source);
  putCrc({});  // the target's: never reached for these
  putCrc(patch);
  return patch;
}

struct Figure {
  double seconds;
  double peakMiB;
};

Figure Measure(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  double peak = 0;
  for (int round = 0; round < rounds; ++round) {
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, PeakMiB());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

void Print(const char* name, std::size_t patchBytes, const Figure& figure, double goalSeconds,
           double goalMiB) {
  std::printf("%-52s %9zu B  %7.3f s (goal %.1f)  peak %7.1f MiB (goal %.0f)  %s\n", name,
              patchBytes, figure.seconds, goalSeconds, figure.peakMiB, goalMiB,
              figure.seconds < goalSeconds && (goalMiB == 0 || figure.peakMiB < goalMiB) ? "met"
                                                                                        : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: glitchmill-patch-bench FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::mt19937_64 draw(17);

  Bytes small(4096);
  for (auto& byte : small) byte = static_cast<std::uint8_t>(draw());
  BytesPatchSource smallSource(small);
  const auto readOrRefuse = [&](const Bytes& patch) {
    try {
      ImportPatch(patch, smallSource);
    } catch (const Failure&) {
    }
  };

  Bytes ips = {'P', 'A', 'T', 'C', 'H'};
  for (std::uint32_t record = 0; record < 257; ++record) {
    const std::uint32_t offset = record * 0xFFFF;
    ips.insert(ips.end(), {static_cast<std::uint8_t>(offset >> 16),
                           static_cast<std::uint8_t>(offset >> 8),
                           static_cast<std::uint8_t>(offset), 0, 0, 0xFF, 0xFF, 0xEE});
  }
  ips.insert(ips.end(), {'E', 'O', 'F'});
  Print("IPS: 257 repeat records over 16 MiB, 4 KiB source", ips.size(),
        Measure(rounds, [&] { readOrRefuse(ips); }), 1, 64);

  Bytes actions;
  AppendBpsNumber(actions, 1);  // TargetRead 1
  actions.push_back(0x42);
  AppendBpsNumber(actions, (((std::uint64_t{1} << 40) - 2) << 2) | 3);
  AppendBpsNumber(actions, 0);
  const Bytes bomb = WrappedBps(4096, std::uint64_t{1} << 40, actions, small);
  Print("BPS: one TargetCopy building 2^40 bytes", bomb.size(),
        Measure(rounds, [&] { readOrRefuse(bomb); }), 1, 64);

  actions.clear();
  AppendBpsNumber(actions, (4095u << 2) | 0);
  for (int copy = 0; copy < 65535; ++copy) {
    AppendBpsNumber(actions, (4095u << 2) | 2);
    AppendBpsNumber(actions, copy == 0 ? 0 : (4096u << 1 | 1));
  }
  const Bytes copies = WrappedBps(4096, std::uint64_t{4096} * 65536, actions, small);
  Print("BPS: 65,535 SourceCopy actions building 256 MiB", copies.size(),
        Measure(rounds, [&] { readOrRefuse(copies); }), 1, 64);

  // A 64 MiB source on disk and 1,000,000 rows at random addresses, in random order.
  const std::string sourcePath = folder + "/source.bin";
  {
    Bytes big(std::size_t{64} << 20);
    for (auto& byte : big) byte = static_cast<std::uint8_t>(draw());
    std::ofstream(sourcePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  }
  FilePatchSource bigSource(sourcePath);
  CombinationList list;
  for (int row = 0; row < 1000000; ++row) {
    const auto address = static_cast<std::int64_t>(draw() % (std::uint64_t{64} << 20));
    list.Append({bigSource.ByteAt(address), static_cast<std::uint8_t>(bigSource.ByteAt(address) ^ 0x5A),
                 static_cast<std::uint32_t>(address)});
  }
  std::vector<std::size_t> rows(list.RowCount());
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = row;
  Bytes exported;
  Print("BPS export: 1,000,000 rows of a 64 MiB source", 0, Measure(rounds, [&] {
          exported = EncodePatch(PatchFormat::Bps, BytesOfRows(list, rows, bigSource).Bytes,
                                 bigSource);
        }),
        1, 0);
  Print("BPS import: the same patch", exported.size(),
        Measure(rounds, [&] { ImportPatch(exported, bigSource); }), 1, 0);
  std::remove(sourcePath.c_str());
  return 0;
}

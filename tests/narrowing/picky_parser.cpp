// A stand-in for a program that chokes on some damaged bytes. It reads FILE (all zero bytes
// before any damage) and misbehaves when the bytes at the chosen addresses are no longer zero:
//   picky_parser FILE WHEN ACTION [sleep:MS]
//   WHEN:   any:A,B,...        any of them differs
//           all:A,B,...        all of them differ
//           odd:A,B,...        an odd number of them differ (two together hide each other)
//           flaky:A:COUNTER    A differs, on every other such run only (COUNTER counts them)
//           always             (FILE is not read)
//   ACTION: crash | hang | spawn-hang | exit:N | print:TEXT | touch:PATH (makes the file PATH)
//           | verdict:PATH (makes the file PATH whole, saying "choked" or "fine", either way)
//           | readonly:NAME (leaves a folder NAME with a file in it, both read-only)
// Otherwise it prints "fine" and exits with 0. Addresses are decimal. With sleep:MS it first
// sleeps that long, as a program that takes its time to parse.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/self_copies.h"

namespace {

std::vector<long> Addresses(const std::string& list) {
  std::vector<long> addresses;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    addresses.push_back(std::atol(item.c_str()));
  return addresses;
}

bool Differs(const std::vector<char>& bytes, long address) {
  return address >= 0 && static_cast<std::size_t>(address) < bytes.size() && bytes[address] != 0;
}

bool Chokes(const std::vector<char>& bytes, const std::string& when) {
  const std::string kind = when.substr(0, when.find(':'));
  const std::string rest = when.substr(when.find(':') + 1);
  if (kind == "any" || kind == "all" || kind == "odd") {
    bool any = false;
    bool all = true;
    bool odd = false;
    for (const long address : Addresses(rest)) {
      any = any || Differs(bytes, address);
      all = all && Differs(bytes, address);
      odd = odd != Differs(bytes, address);
    }
    return kind == "any" ? any : kind == "all" ? all : odd;
  }
  if (kind == "flaky") {
    const long address = std::atol(rest.c_str());
    const std::string counter = rest.substr(rest.find(':') + 1);
    if (!Differs(bytes, address)) return false;
    long runs = 0;
    std::ifstream(counter) >> runs;
    std::ofstream(counter) << runs + 1;
    return runs % 2 == 0;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 100;
  if (argc > 4 && std::string(argv[4]).starts_with("sleep:"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[4] + 6)));
  const std::string when = argv[2];
  std::vector<char> bytes;
  if (when != "always") {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return 101;
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  const std::string action = argv[3];
  const bool chokes = when == "always" || Chokes(bytes, when);
  if (action.starts_with("verdict:")) {
    // Written aside and renamed, so that whoever waits for it never reads half of it.
    const std::string path = action.substr(8);
    std::ofstream(path + ".part") << (chokes ? "choked" : "fine");
    std::rename((path + ".part").c_str(), path.c_str());
    return 0;
  }
  if (!chokes) {
    std::puts("fine");
    return 0;
  }
  if (action == "crash") glitchmill::testing::Crash();
  if (action == "hang") glitchmill::testing::Hang();
  if (action == "spawn-hang") {
    glitchmill::testing::StartCopyOfSelf(argv[0], {"-", "always", "hang"});
    glitchmill::testing::Hang();
  }
  if (action.starts_with("exit:")) return std::atoi(action.c_str() + 5);
  if (action.starts_with("touch:")) {
    std::ofstream(action.substr(6)) << "choked";
    return 0;
  }
  if (action.starts_with("readonly:")) {
    const std::filesystem::path folder = action.substr(9);
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "kept.txt") << "kept";
    using std::filesystem::perms;
    std::filesystem::permissions(folder / "kept.txt", perms::owner_read);
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec);
    return 0;
  }
  if (action.starts_with("print:")) {
    std::puts(action.c_str() + 6);
    return 0;
  }
  return 102;
}

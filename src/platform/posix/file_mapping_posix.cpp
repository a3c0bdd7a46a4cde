#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/file_mapping.h"

namespace glitchmill {
namespace {

// A page of a shared mapping that the system cannot back (the file was made shorter, the disk
// failed, or had no room for a page written again) raises SIGBUS at the access. The guard
// below stands a blank private page in for it, so that the access is retried there and the
// process goes on, and notes the page as lost for the mapping's owner to report.
//
// The handler reads only this fixed table: a slot per live mapping, its bounds and its lost
// pages' extent as atomics, nothing allocated, so it is safe at any point of any thread.
struct GuardSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<std::uintptr_t> firstLost{UINTPTR_MAX};
  std::atomic<std::uintptr_t> lastLost{0};  // the start of the last lost page
};

// More live mappings than this (a byte file maps one target) are simply not made.
constexpr std::size_t kGuardSlots = 64;
std::array<GuardSlot, kGuardSlots> guardSlots;
struct sigaction previousBusAction {};
std::uintptr_t pageSize = 4096;
std::once_flag guardInstalled;

void LowerTo(std::atomic<std::uintptr_t>& value, std::uintptr_t candidate) {
  std::uintptr_t seen = value.load();
  while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

void RaiseTo(std::atomic<std::uintptr_t>& value, std::uintptr_t candidate) {
  std::uintptr_t seen = value.load();
  while (candidate > seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : guardSlots) {
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (address < begin || address >= end) continue;
    const std::uintptr_t page = address & ~(pageSize - 1);
    if (::mmap(reinterpret_cast<void*>(page), pageSize, PROT_READ | PROT_WRITE,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
      break;
    }
    LowerTo(slot.firstLost, page);
    RaiseTo(slot.lastLost, page);
    return;
  }
  // Not a page of ours: whoever handled the signal before, or the system's default once the
  // access faults again.
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
    previousBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
}

void InstallGuard() {
  std::call_once(guardInstalled, [] {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
  });
}

int TakeGuardSlot(std::uintptr_t begin, std::uintptr_t end) {
  for (std::size_t index = 0; index < kGuardSlots; ++index) {
    GuardSlot& slot = guardSlots[index];
    bool free = false;
    if (!slot.taken.compare_exchange_strong(free, true)) continue;
    slot.firstLost.store(UINTPTR_MAX);
    slot.lastLost.store(0);
    slot.begin.store(begin, std::memory_order_release);
    slot.end.store(end, std::memory_order_release);
    return static_cast<int>(index);
  }
  return -1;
}

void FreeGuardSlot(int index) {
  GuardSlot& slot = guardSlots[static_cast<std::size_t>(index)];
  slot.end.store(0, std::memory_order_release);
  slot.begin.store(0, std::memory_order_release);
  slot.taken.store(false);
}

}  // namespace

FileMapping::~FileMapping() { Unmap(); }

FileMapping::FileMapping(FileMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    guardSlot_ = std::exchange(other.guardSlot_, -1);
  }
  return *this;
}

FileMapping FileMapping::Map(native::FileHandle file, std::int64_t length) noexcept {
#ifdef MADV_POPULATE_WRITE
  const int fd = static_cast<int>(file);
  if (length <= 0 || static_cast<std::uint64_t>(length) > SIZE_MAX) return {};
  // The first hole at or after the start; the end of the file counts as one. Looking moves the
  // file's offset, which the byte file never uses, but it is put back all the same.
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  if (offset >= 0) ::lseek(fd, offset, SEEK_SET);
  if (hole < length) return {};
  InstallGuard();
  const auto size = static_cast<std::size_t>(length);
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return {};
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  const int slot = TakeGuardSlot(begin, begin + size);
  // Every page writable now: where one cannot be, this says so instead of a fault later.
  if (slot < 0 || ::madvise(memory, size, MADV_POPULATE_WRITE) != 0) {
    ::munmap(memory, size);
    if (slot >= 0) FreeGuardSlot(slot);
    return {};
  }
  FileMapping mapping;
  mapping.data_ = static_cast<std::uint8_t*>(memory);
  mapping.size_ = size;
  mapping.guardSlot_ = slot;
  return mapping;
#else
  (void)file;
  (void)length;
  return {};
#endif
}

std::vector<FileMapping::LostRange> FileMapping::Unmap() noexcept {
  if (data_ == nullptr) return {};
  ::munmap(data_, size_);
  std::vector<LostRange> lost;
  const GuardSlot& slot = guardSlots[static_cast<std::size_t>(guardSlot_)];
  const std::uintptr_t first = slot.firstLost.load();
  const std::uintptr_t last = slot.lastLost.load();
  FreeGuardSlot(guardSlot_);
  if (first <= last) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const std::uintptr_t end = std::min(last + pageSize, begin + size_);
    try {
      lost.push_back({static_cast<std::int64_t>(first - begin), static_cast<std::int64_t>(end - first)});
    } catch (...) {
    }
  }
  data_ = nullptr;
  size_ = 0;
  guardSlot_ = -1;
  return lost;
}

}  // namespace glitchmill

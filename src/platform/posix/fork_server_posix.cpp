#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/failure.h"
#include "platform/fork_server.h"
#include "platform/posix/program_start.h"

namespace glitchmill {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// AFL++'s words (its include/config.h and types.h, 4.04c).
constexpr int kControlAt = 198;  // FORKSRV_FD: the server reads our requests here
constexpr int kStatusAt = 199;   // FORKSRV_FD + 1: and writes to us here
constexpr std::uint32_t kOptionsEnabled = 0x80000001;
constexpr std::uint32_t kOptionMapSize = 0x40000000;
constexpr std::uint32_t kOptionAutoDictionary = 0x10000000;
constexpr std::uint32_t kOptionSharedMemoryInput = 0x01000000;
constexpr std::uint32_t kOldVersionWorkaround = 0x0f000000;
constexpr std::uint32_t kOptionError = 0xf800008f;
constexpr std::uint32_t kLargestMap = (0x00fffffeU >> 1) + 1;

std::uint32_t MapSizeOf(std::uint32_t hello) { return ((hello & 0x00fffffe) >> 1) + 1; }
std::uint32_t ErrorOf(std::uint32_t hello) { return (hello & 0x00ffff00) >> 8; }

// AFL++'s error codes, as the user can act on them.
std::string ServerErrorText(std::uint32_t code) {
  switch (code) {
    case 1: return "its coverage map is larger than the size it was given";
    case 2: return "its coverage map could not be placed at the address it was built for";
    case 4: return "the shared memory of its input could not be opened";
    case 8: return "the shared memory of its coverage map could not be attached";
    case 16: return "its coverage map could not be mapped";
    case 32:
    case 64: return "it was built for a comparison log of an older AFL++";
    default: return "error " + std::to_string(code);
  }
}

// The descriptor moved to 200 or above, so that placing the server's pipes at 198 and 199 in
// the child never closes one that is still to be placed.
int AboveServerDescriptors(int descriptor) {
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 200);
  ::close(descriptor);
  return moved;
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

}  // namespace

class ForkServer::Server {
 public:
  explicit Server(const ProgramRunRequest& request) : request_(request) {
    ReadSignatures();
    mapSize_ = LearnMapSize();
    MakeMap();
    Start();
  }

  ~Server() {
    End();
    if (map_ != nullptr) ::shmdt(map_);
  }

  ProgramResult Run(std::chrono::milliseconds timeout, const CancelFlag* cancel) {
    if (serverPid_ == 0) Start();
    if (std::optional<ProgramResult> result = TryRun(timeout, cancel)) return *result;
    // The server ended or stopped answering: once more on a fresh one.
    End();
    Start();
    if (std::optional<ProgramResult> result = TryRun(timeout, cancel)) return *result;
    End();
    Fail("its fork server ended at a run and again once started anew");
  }

  std::span<const std::uint8_t> Coverage() const { return {map_, mapSize_}; }
  bool Persistent() const { return persistent_; }
  int Starts() const { return starts_; }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw Failure(kGeneralFailureKind,
                  "Cannot follow the coverage of \"" + request_.Program + "\": " + reason + ".");
  }

  // AFL++'s compilers leave a signature in a program that loops over inputs (__AFL_LOOP) or
  // starts its server late (__AFL_INIT); the program then waits to be told so, as afl-fuzz does,
  // through the environment.
  void ReadSignatures() {
    std::ifstream program(request_.Program, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(program)),
                            std::istreambuf_iterator<char>());
    if (bytes.find("##SIG_AFL_PERSISTENT##") != std::string::npos)
      request_.Environment.emplace_back("__AFL_PERSISTENT", "1");
    if (bytes.find("##SIG_AFL_DEFER_FORKSRV##") != std::string::npos)
      request_.Environment.emplace_back("__AFL_DEFER_FORKSRV", "1");
  }

  // An instrumented program says its map's size and ends; any other program does something else.
  std::uint32_t LearnMapSize() {
    ProgramRunRequest asked = request_;
    asked.Timeout = request_.Timeout.value_or(10s);
    asked.KeptOutput = 256;
    asked.WatchedText.clear();
    asked.ReadStacks = false;
    asked.Environment.emplace_back("AFL_DUMP_MAP_SIZE", "1");
    const ProgramResult result = RunProgram(asked);
    if (result.Ending == ProgramEnding::NotStarted) Fail(result.Failure);
    const std::string& said = result.Output;
    const std::size_t digits = said.find_first_not_of("0123456789");
    std::uint32_t size = 0;
    const auto [end, error] = std::from_chars(said.data(), said.data() + said.size(), size);
    if (error != std::errc() || end == said.data() ||
        (digits != std::string::npos && said[digits] != '\n') || size == 0 || size > kLargestMap) {
      Fail("it was not built with AFL++'s compilers; build it with afl-cc or afl-clang-fast "
           "(for example CC=afl-cc CXX=afl-c++ ./configure), then hunt with it again");
    }
    // AFL++ keeps maps in whole 64-byte lines.
    return (size + 63) / 64 * 64;
  }

  void MakeMap() {
    shmId_ = ::shmget(IPC_PRIVATE, mapSize_, IPC_CREAT | IPC_EXCL | 0600);
    if (shmId_ < 0) Fail(std::string("no shared memory for its coverage map: ") + std::strerror(errno));
    void* attached = ::shmat(shmId_, nullptr, 0);
    // Marked for removal at once: Linux still lets the program attach it by its number, and it
    // goes with the last process attached, however this one ends.
    ::shmctl(shmId_, IPC_RMID, nullptr);
    if (attached == reinterpret_cast<void*>(-1))
      Fail(std::string("its coverage map could not be attached here: ") + std::strerror(errno));
    map_ = static_cast<std::uint8_t*>(attached);
  }

  void Start() {
    ++starts_;
    posix::OwnedPipe control;  // we write [1]; the server reads [0] at 198
    posix::OwnedPipe status;   // the server writes [1] at 199; we read [0]
    posix::OwnedPipe output;
    if (!control.Made() || !status.Made() || !output.Made())
      Fail(std::string("no pipe for its fork server: ") + std::strerror(errno));
    control.ends[0] = AboveServerDescriptors(control.ends[0]);
    status.ends[1] = AboveServerDescriptors(status.ends[1]);
    if (control.ends[0] < 0 || status.ends[1] < 0)
      Fail(std::string("no descriptor for its fork server: ") + std::strerror(errno));
    ProgramRunRequest served = request_;
    served.Environment.emplace_back("__AFL_SHM_ID", std::to_string(shmId_));
    served.Environment.emplace_back("AFL_MAP_SIZE", std::to_string(mapSize_));
    const posix::ProgramLaunch launch(served);
    const posix::FixedDescriptor fixed[] = {{control.ends[0], kControlAt},
                                            {status.ends[1], kStatusAt}};
    const char* folder = request_.WorkingFolder.empty() ? nullptr : request_.WorkingFolder.c_str();
    const posix::StartedProgram started =
        posix::StartProgram(launch, output.ends[1], folder, false, fixed);
    if (started.Pid == 0) Fail(std::strerror(started.Failure));
    serverPid_ = started.Pid;
    control.CloseRead();
    status.CloseWrite();
    output.CloseWrite();
    controlFd_ = std::exchange(control.ends[1], -1);
    statusFd_ = std::exchange(status.ends[0], -1);
    outputFd_ = std::exchange(output.ends[0], -1);
    ::fcntl(controlFd_, F_SETFL, O_NONBLOCK);
    ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    lastTimedOut_ = 0;
    childPid_ = 0;
    Greet();
  }

  // The server's hello and what it asks of us.
  void Greet() {
    const auto deadline = Clock::now() + request_.Timeout.value_or(10s);
    std::optional<std::uint32_t> hello = ReadWord(deadline, nullptr);
    if (!hello) {
      WatchedOutput said("", 512);
      posix::DrainOutput(outputFd_, said);
      End();
      Fail("its fork server never said hello (it ended, or waited longer than the start's "
           "timeout, before its main); what it wrote: \"" + said.Kept() + "\"");
    }
    std::uint32_t options = *hello;
    if ((options & kOptionError) == kOptionError) {
      End();
      Fail("its fork server reported that " + ServerErrorText(ErrorOf(options)));
    }
    if ((options & kOptionsEnabled) != kOptionsEnabled) return;
    if ((options & kOldVersionWorkaround) == kOldVersionWorkaround) options &= 0xf0ffffff;
    if ((options & kOptionMapSize) != 0 && MapSizeOf(options) > mapSize_) {
      End();
      Fail("its fork server's map (" + std::to_string(MapSizeOf(options)) +
           " bytes) is larger than the map it said it needs (" + std::to_string(mapSize_) + ")");
    }
    if ((options & kOptionSharedMemoryInput) != 0) {
      End();
      Fail("it takes its input from shared memory (__AFL_FUZZ_TESTCASE_BUF), which is not served "
           "here; build it to read the file named on its command line");
    }
    if ((options & kOptionAutoDictionary) != 0) {
      // Taken and set aside: declined, the server would count our answer as a first run.
      if (!WriteWord(kOptionsEnabled | kOptionAutoDictionary)) {
        End();
        Fail("its fork server ended while it was greeted");
      }
      const std::optional<std::uint32_t> length = ReadWord(deadline, nullptr);
      if (!length || *length < 2 || *length > 0xffffff || !SkipBytes(*length, deadline)) {
        End();
        Fail("its fork server sent no dictionary it had announced");
      }
    }
  }

  // A run, or nothing when the server is gone or stopped answering.
  std::optional<ProgramResult> TryRun(std::chrono::milliseconds timeout, const CancelFlag* cancel) {
    std::memset(map_, 0, mapSize_);
    // The run's output may come before the server's answer with the child's number.
    WatchedOutput watched(request_.WatchedText, request_.KeptOutput);
    if (!WriteWord(lastTimedOut_)) return std::nullopt;
    lastTimedOut_ = 0;
    const std::optional<std::uint32_t> child = ReadWord(Clock::now() + 10s, &watched);
    if (!child || static_cast<std::int32_t>(*child) <= 0) return std::nullopt;
    childPid_ = static_cast<pid_t>(*child);

    posix::OwnedPipe woken;  // written when the cancel flag is raised
    if (!woken.Made()) return std::nullopt;
    ::fcntl(woken.ends[1], F_SETFL, O_NONBLOCK);
    const CancelFlag::Watch wakeOnCancel(cancel, [fd = woken.ends[1]] {
      const char byte = 1;
      [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    });
    std::optional<ProgramEnding> limit;
    std::optional<std::uint32_t> status =
        ReadWord(Clock::now() + timeout, &watched, woken.ends[0], &limit);
    if (!status && limit) {
      // Ended by us: the server still reports the killed child's status.
      ::kill(childPid_, SIGKILL);
      lastTimedOut_ = 1;
      status = ReadWord(Clock::now() + 10s, &watched);
    }
    posix::DrainOutput(outputFd_, watched);
    if (!status) return std::nullopt;
    int waitStatus = static_cast<int>(*status);
    if (WIFSTOPPED(waitStatus)) {
      // Persistent mode: the program stopped itself at the end of an input, as if it had
      // exited well.
      persistent_ = true;
      waitStatus = 0;
    }
    return posix::ResultOf(waitStatus, limit, "", watched);
  }

  // A server that has ended leaves a pipe without reader, and a write to it raises SIGPIPE,
  // which would end this process: the signal is held back for the write and taken if it came.
  bool WriteWord(std::uint32_t word) {
    sigset_t pipeSignal;
    sigset_t previous;
    ::sigemptyset(&pipeSignal);
    ::sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = ::write(controlFd_, &word, sizeof word);
    if (written < 0 && errno == EPIPE) {
      const timespec none{};
      while (::sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == static_cast<ssize_t>(sizeof word);
  }

  // The next word from the server by `deadline`, reading its output meanwhile into `watched`
  // (dropped when null); nothing when the server ended, or when the deadline or the cancel
  // (`woken` readable) came first, which `limit` then says.
  std::optional<std::uint32_t> ReadWord(Clock::time_point deadline, WatchedOutput* watched,
                                        int woken = -1,
                                        std::optional<ProgramEnding>* limit = nullptr) {
    WatchedOutput dropped("");
    WatchedOutput& output = watched != nullptr ? *watched : dropped;
    std::uint32_t word = 0;
    std::size_t got = 0;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        if (limit != nullptr) *limit = ProgramEnding::TimedOut;
        return std::nullopt;
      }
      pollfd ready[3] = {{statusFd_, POLLIN, 0}, {outputFd_, POLLIN, 0}, {woken, POLLIN, 0}};
      const int count = woken >= 0 ? 3 : 2;
      if (::poll(ready, count, static_cast<int>(std::min<long long>(left.count(), 86400000))) < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (ready[1].revents != 0 && posix::ReadOutput(outputFd_, output) == posix::OutputState::Closed)
        ready[1].events = 0;
      if (count == 3 && ready[2].revents != 0) {
        if (limit != nullptr) *limit = ProgramEnding::Cancelled;
        return std::nullopt;
      }
      if (ready[0].revents == 0) continue;
      const ssize_t read = ::read(statusFd_, reinterpret_cast<char*>(&word) + got, sizeof word - got);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) return std::nullopt;
      got += static_cast<std::size_t>(read);
      if (got == sizeof word) return word;
    }
  }

  bool SkipBytes(std::uint32_t count, Clock::time_point deadline) {
    char buffer[4096];
    while (count > 0) {
      pollfd ready{statusFd_, POLLIN, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
      const ssize_t read = ::read(statusFd_, buffer, std::min<std::size_t>(count, sizeof buffer));
      if (read <= 0) return false;
      count -= static_cast<std::uint32_t>(read);
    }
    return true;
  }

  // Ends the server with everything in its group, its runs included.
  void End() {
    if (serverPid_ != 0) {
      ::kill(-serverPid_, SIGKILL);
      ::kill(serverPid_, SIGKILL);
      ::waitpid(serverPid_, nullptr, 0);
      posix::StrikeOff(serverPid_);
      serverPid_ = 0;
    }
    CloseIfOpen(controlFd_);
    CloseIfOpen(statusFd_);
    CloseIfOpen(outputFd_);
    childPid_ = 0;
  }

  ProgramRunRequest request_;
  std::uint32_t mapSize_ = 0;
  int shmId_ = -1;
  std::uint8_t* map_ = nullptr;
  pid_t serverPid_ = 0;
  pid_t childPid_ = 0;
  int controlFd_ = -1;
  int statusFd_ = -1;
  int outputFd_ = -1;
  std::uint32_t lastTimedOut_ = 0;
  bool persistent_ = false;
  int starts_ = 0;
};

ForkServer::ForkServer(const ProgramRunRequest& request)
    : server_(std::make_unique<Server>(request)) {}

ForkServer::~ForkServer() = default;

ProgramResult ForkServer::Run(std::chrono::milliseconds timeout, const CancelFlag* cancel) {
  return server_->Run(timeout, cancel);
}

std::span<const std::uint8_t> ForkServer::Coverage() const { return server_->Coverage(); }
bool ForkServer::Persistent() const { return server_->Persistent(); }
int ForkServer::Starts() const { return server_->Starts(); }

}  // namespace glitchmill

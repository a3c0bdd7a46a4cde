#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/cancel_flag.h"
#include "platform/program_run.h"

namespace glitchmill {

// A test program built with AFL++'s compilers (afl-cc, afl-clang-fast), started once and kept
// waiting in its fork server: each run is a fork of the program made where it waits, so a run
// costs neither an exec nor the loading of libraries, and what the run covered of the program is
// counted in a map shared with us (a byte per edge, AFL's hit counts).
//
// AFL++'s protocol as of its 4.04c, spoken here without its code: the map's size is learnt from
// one run with AFL_DUMP_MAP_SIZE=1; the map is System V shared memory named to the program by
// __AFL_SHM_ID and AFL_MAP_SIZE; the server reads our requests from descriptor 198 and writes
// to us on 199, four-byte words in the machine's order. Its hello carries its options
// (FS_OPT_ENABLED with the map's size, an error, an automatic dictionary or input through shared
// memory, which then want a word back); then, for each run, we write whether the last run timed
// out, it answers the child's process number, then the child's wait status. A child that stops
// instead of ending (persistent mode: the program loops over inputs in one process) has finished
// its run; the next request lets it go on.
//
// Plain fork server and persistent mode are served; input through shared memory or standard
// input is refused with a sentence. Every run reads the input file named by the request's
// parameters, as the program would be started on it.
//
// POSIX (Linux) only: on Windows the constructor says that following coverage is not available.
class ForkServer {
 public:
  // Starts `request`'s program (Program, Parameters naming the input file, WorkingFolder,
  // Environment; its Timeout bounds the server's start, 10 s without one). Refused with a Failure
  // whose message says what is wrong and what to do: a program not built with AFL++'s compilers,
  // one that takes its input from shared memory, a server that never says hello or reports an
  // error, a map larger than it said.
  explicit ForkServer(const ProgramRunRequest& request);
  // Ends the server and its runs; nothing it started is left, and the map is gone.
  ~ForkServer();
  ForkServer(const ForkServer&) = delete;
  ForkServer& operator=(const ForkServer&) = delete;

  // One run on the input file as it is now, ended at `timeout` (TimedOut, the child killed) or
  // at the cancel (Cancelled); the result as RunProgram gives it, its output read as the request
  // asks. A server that has ended or stops answering is started again and the run made on it;
  // one that cannot be started again throws as the constructor does.
  ProgramResult Run(std::chrono::milliseconds timeout, const CancelFlag* cancel = nullptr);

  // What the last run covered: a hit count per edge, AFL's map.
  std::span<const std::uint8_t> Coverage() const;
  // The server's runs stop rather than end (the program loops over inputs in one process).
  bool Persistent() const;
  // How many times the server was started, the first included.
  int Starts() const;

 private:
  class Server;
  std::unique_ptr<Server> server_;
};

}  // namespace glitchmill

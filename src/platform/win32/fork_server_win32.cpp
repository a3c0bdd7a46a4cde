#include "common/failure.h"
#include "platform/fork_server.h"

namespace glitchmill {

// AFL++'s fork server forks the program where it waits, which Windows has no call for.
class ForkServer::Server {};

ForkServer::ForkServer(const ProgramRunRequest& request) {
  throw Failure(kGeneralFailureKind, "Cannot follow the coverage of \"" + request.Program +
                                         "\": following coverage is not available on Windows.");
}

ForkServer::~ForkServer() = default;

ProgramResult ForkServer::Run(std::chrono::milliseconds, const CancelFlag*) { return {}; }
std::span<const std::uint8_t> ForkServer::Coverage() const { return {}; }
bool ForkServer::Persistent() const { return false; }
int ForkServer::Starts() const { return 0; }

}  // namespace glitchmill

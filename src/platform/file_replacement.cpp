#include "platform/file_replacement.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/io_failure.h"
#include "platform/path_parts.h"

namespace glitchmill {

std::string TemporaryNameBeside(std::string_view finalPath, unsigned attempt) {
  // Random per process and per call, so that two programs (or two threads) writing beside one
  // file never pick the same name twice in a row; creation is exclusive anyway.
  static std::atomic<unsigned> calls{0};
  static const unsigned processSeed = std::random_device{}();
  std::mt19937 draw(processSeed ^ (calls.fetch_add(1) * 2654435761u) ^ attempt ^
                    static_cast<unsigned>(
                        std::chrono::steady_clock::now().time_since_epoch().count()));
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(draw()));
  return FolderPart(finalPath) + "." + NamePart(finalPath) + "." + digits + ".glitchmill-tmp";
}

void FileReplacement::Fail(std::string_view reason) const {
  if (failure_) throw failure_(reason);
  throw CannotWriteFile(path_, reason);
}

FileReplacement::~FileReplacement() { Discard(); }

Failure FileReplacement::NamingGivenPath(const Failure& failure) const {
  std::string message = failure.Message();
  for (std::size_t at = message.find(temporary_); !temporary_.empty() && at != std::string::npos;
       at = message.find(temporary_, at + path_.size())) {
    message.replace(at, temporary_.size(), path_);
  }
  return Failure(failure.Kind(), std::move(message));
}

}  // namespace glitchmill

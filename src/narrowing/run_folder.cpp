#include "narrowing/run_folder.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/failure.h"
#include "platform/path_text.h"
#include "platform/run_folder_clearing.h"

namespace glitchmill {

RunFolders::RunFolders(std::string scratch, std::string copyName)
    : scratch_(std::move(scratch)), copyName_(std::move(copyName)) {}

RunFolders::Lease RunFolders::Take() {
  std::string path;
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      path = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(path));
    }
    path = scratch_ + "/run-" + std::to_string(made_++);
  }
  std::error_code error;
  if (!std::filesystem::create_directory(PathFromUtf8(path), error) || error) {
    // A test program may take the permissions of the folder it ran in, or of the one above.
    throw Failure(kInOutErrorKind,
                  "Cannot create the folder " + path + " for a test run: " +
                      (error ? error.message() : std::string("it exists already")) +
                      ". Has the test program changed the permissions of the folder it runs in?");
  }
  return Lease(*this, std::move(path));
}

void RunFolders::GiveBack(std::string path) {
  if (!ClearRunFolderKeeping(path, copyName_)) return;
  const std::lock_guard lock(mutex_);
  idle_.push_back(std::move(path));
}

RunFolders::Lease::Lease(RunFolders& owner, std::string path)
    : owner_(owner), path_(std::move(path)), copy_(path_ + "/" + owner.copyName_) {}

RunFolders::Lease::~Lease() { owner_.GiveBack(std::move(path_)); }

}  // namespace glitchmill

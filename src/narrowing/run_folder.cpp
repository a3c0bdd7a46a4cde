#include "narrowing/run_folder.h"

#include <filesystem>
#include <system_error>

#include "common/failure.h"
#include "platform/path_text.h"
#include "platform/scratch_folder.h"

namespace glitchmill {

RunFolder::RunFolder(const std::string& scratch, const std::string& name,
                     const std::string& copyName)
    : path_(scratch + "/" + name), copy_(path_ + "/" + copyName) {
  std::error_code error;
  if (!std::filesystem::create_directory(PathFromUtf8(path_), error) || error) {
    // A test program may take the permissions of the folder it ran in, or of the one above.
    throw Failure(kInOutErrorKind,
                  "Cannot create the folder " + path_ + " for a test run: " +
                      (error ? error.message() : std::string("it exists already")) +
                      ". Has the test program changed the permissions of the folder it runs in?");
  }
}

RunFolder::~RunFolder() { RemoveFolderTree(path_); }

}  // namespace glitchmill

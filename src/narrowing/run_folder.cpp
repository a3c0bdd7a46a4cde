#include "narrowing/run_folder.h"

#include "common/failure.h"
#include "platform/scratch_folder.h"

namespace glitchmill {

RunFolder::RunFolder(const std::string& scratch, const std::string& name,
                     const std::string& copyName)
    : path_(scratch + "/" + name), copy_(path_ + "/" + copyName) {
  if (!MakeFolder(path_)) throw Failure(kInOutErrorKind, "Cannot create the folder " + path_);
}

RunFolder::~RunFolder() { RemoveFolderTree(path_); }

}  // namespace glitchmill

#pragma once

#include <string>

namespace glitchmill {

// The folder of one test run inside a scratch folder: the program's working folder, with the
// damaged copy in it. Removed, with whatever the program left there, when this goes; a run whose
// folder could not be removed whole leaves it to the scratch folder's own removal.
class RunFolder {
 public:
  // Makes `scratch`/`name`; throws a Failure when it cannot. The copy is `copyName` in it, made
  // by the caller.
  RunFolder(const std::string& scratch, const std::string& name, const std::string& copyName);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Copy() const { return copy_; }

 private:
  std::string path_;
  std::string copy_;
};

}  // namespace glitchmill

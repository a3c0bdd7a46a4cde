#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/failure.h"
#include "platform/path_text.h"
#include "platform/scratch_folder.h"

namespace glitchmill {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code error;
  std::string pattern = Utf8FromPath(std::filesystem::temp_directory_path(error));
  if (error) pattern = "/tmp";
  pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name nobody else took.
  if (::mkdtemp(name.data()) == nullptr) {
    throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " +
                                       pattern.substr(0, pattern.rfind('/')) + ": " +
                                       std::strerror(errno));
  }
  path_ = name.data();
}

}  // namespace glitchmill

#include <filesystem>

#include "platform/path_text.h"
#include "support/file_size.h"

namespace glitchmill::testing {

bool ResizeFile(const std::string& path, std::uint64_t size) {
  std::error_code refused;
  std::filesystem::resize_file(PathFromUtf8(path), size, refused);
  return !refused;
}

}  // namespace glitchmill::testing

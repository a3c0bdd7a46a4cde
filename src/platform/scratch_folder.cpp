#include "platform/scratch_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/path_text.h"

namespace glitchmill {

ScratchFolder::~ScratchFolder() { RemoveFolderTree(path_); }

bool MakeFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::create_directory(PathFromUtf8(path), error);
}

void RemoveFolderTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(PathFromUtf8(path), error);
}

std::optional<std::uint64_t> FreeSpaceAt(const std::string& path) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(PathFromUtf8(path), error);
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return static_cast<std::uint64_t>(space.available);
}

}  // namespace glitchmill

#include "platform/scratch_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/path_parts.h"
#include "platform/path_text.h"

namespace glitchmill {
namespace {

namespace fs = std::filesystem;

// Gives the owner write (and search) permission on everything under `path`, links not followed:
// a folder a program made read-only cannot have its entries removed otherwise.
void MakeWritable(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || fs::is_symlink(status)) return;
  if (fs::is_directory(status)) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& entry : fs::directory_iterator(path, error)) MakeWritable(entry.path());
  } else {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
  }
}

}  // namespace

void RemoveAbandonedScratchFolders(const std::string& own, std::string_view prefix) {
  std::error_code error;
  const fs::path parent = PathFromUtf8(own).parent_path();
  for (const auto& entry : fs::directory_iterator(parent, error)) {
    const std::string name = Utf8FromPath(entry.path().filename());
    if (!name.starts_with(prefix) || !entry.is_directory(error)) continue;
    const std::string folder = Utf8FromPath(entry.path());
    if (folder != own && native::ScratchOwnerGone(folder)) RemoveFolderTree(folder);
  }
}

std::string ScratchFolder::Remove() {
  if (removed_) return {};
  removed_ = true;
  native::LetGoScratchOwner(owner_);
  return RemoveFolderTree(path_);
}

ScratchFolder::~ScratchFolder() { Remove(); }

bool MakeFolder(const std::string& path) {
  std::error_code error;
  return fs::create_directory(PathFromUtf8(path), error);
}

std::string RemoveFolderTree(const std::string& path) {
  if (path.empty()) return {};
  const fs::path folder = PathFromUtf8(path);
  // Never throws: a test program may have taken the permissions of the folder it ran in, or of
  // the one above, and removal runs in destructors.
  std::error_code error;
  std::error_code asked;
  fs::remove_all(folder, error);
  if (error && fs::exists(folder, asked)) {
    MakeWritable(folder);
    error.clear();
    fs::remove_all(folder, error);
  }
  if (!error || (!fs::exists(folder, asked) && !asked)) return {};
  return "Cannot remove the folder " + path + ": " + error.message();
}

std::optional<std::uint64_t> FreeSpaceAt(const std::string& path) {
  std::error_code error;
  const fs::space_info space = fs::space(PathFromUtf8(path), error);
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return static_cast<std::uint64_t>(space.available);
}

}  // namespace glitchmill

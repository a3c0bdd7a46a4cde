#include "platform/run_folder_clearing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/scratch_folder.h"

namespace glitchmill {

bool ClearRunFolderKeeping(const std::string& folder, const std::string& keptName) {
  // Not followed when the program put a link in the folder's place.
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  DIR* entries = ::fdopendir(descriptor);
  if (entries == nullptr) {
    ::close(descriptor);
    return false;
  }
  bool cleared = true;
  std::vector<std::string> folders;  // removed after the listing, through their paths
  while (const dirent* entry = ::readdir(entries)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat status {};
    if (::fstatat(descriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      cleared = false;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      folders.emplace_back(name);
      continue;
    }
    const bool keep = keptName == name && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
                      status.st_uid == ::geteuid() && (status.st_mode & S_IWUSR) != 0;
    if (!keep && ::unlinkat(descriptor, name, 0) != 0) cleared = false;
  }
  ::closedir(entries);
  for (const std::string& name : folders)
    if (!RemoveFolderTree(folder + "/" + name).empty()) cleared = false;
  return cleared;
}

}  // namespace glitchmill

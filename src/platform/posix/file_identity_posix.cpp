#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file_identity.h"
#include "platform/path_parts.h"

namespace glitchmill {
namespace {

// The folder a name lives in, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder;
}

bool SameIdentity(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string LinkedFilePath(const std::string& path) {
  std::string current = path;
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) +
                             1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    const std::string pointed(target.data(), static_cast<std::size_t>(length));
    // A relative link is relative to the folder that holds it.
    current = pointed.front() == '/' ? pointed : FolderPart(current) + pointed;
  }
  return current;
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  const bool firstExists = ::stat(first.c_str(), &a) == 0;
  const bool secondExists = ::stat(second.c_str(), &b) == 0;
  if (firstExists && secondExists) return SameIdentity(a, b);
  if (firstExists != secondExists) return false;
  // Neither exists yet: the same name in the same folder (links at the end followed).
  const std::string firstFile = LinkedFilePath(first);
  const std::string secondFile = LinkedFilePath(second);
  if (NamePart(firstFile) != NamePart(secondFile)) return false;
  struct stat firstFolder {};
  struct stat secondFolder {};
  if (::stat(FolderOf(firstFile).c_str(), &firstFolder) == 0 &&
      ::stat(FolderOf(secondFile).c_str(), &secondFolder) == 0) {
    return SameIdentity(firstFolder, secondFolder);
  }
  // Folders that do not exist either: nothing can be written there; compare the spelling.
  std::error_code error;
  return std::filesystem::weakly_canonical(firstFile, error) ==
         std::filesystem::weakly_canonical(secondFile, error);
}

std::string NotARegularFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return "Is a directory";
  return "Not a regular file";
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glitchmill {

// A folder of this program's own under the system's temporary folder, which only the user who
// runs the program can open (the copies made in it may be private files). Created fresh, with a
// name no other folder has; removed with everything in it when it goes.
class ScratchFolder {
 public:
  // `prefix` starts the folder's name. Throws a Failure when no folder can be made.
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // UTF-8, without a separator at the end.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Makes the folder `path` (its parent must exist); false when it could not be made.
bool MakeFolder(const std::string& path);
// Removes `path` and everything in it; failures pass silently (a file still open elsewhere).
void RemoveFolderTree(const std::string& path);
// Bytes free for this user on the volume that holds `path`; none when the system cannot say.
std::optional<std::uint64_t> FreeSpaceAt(const std::string& path);

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glitchmill {

// A folder of this program's own under the system's temporary folder, which only the user who
// runs the program can open (the copies made in it may be private files). Created fresh, with a
// name no other folder has; removed with everything in it when it goes.
//
// Its owner holds a lock on a file inside it for as long as it lives, so that a folder left
// behind by an owner that was killed outright can be told from one in use: making a new scratch
// folder removes every abandoned one with the same prefix.
class ScratchFolder {
 public:
  // `prefix` starts the folder's name. Throws a Failure when no folder can be made.
  explicit ScratchFolder(std::string_view prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // UTF-8, without a separator at the end.
  const std::string& Path() const { return path_; }
  // Removes the folder now; why it could not be removed whole, or empty when it was.
  std::string Remove();

 private:
  std::string path_;
  std::intptr_t owner_;
  bool removed_ = false;
};

// Makes the folder `path` (its parent must exist); false when it could not be made.
bool MakeFolder(const std::string& path);
// Removes `path` and everything in it, making what a program left read-only writable first.
// Returns why something stayed ("Cannot remove the folder ...: reason"), or empty when nothing did.
std::string RemoveFolderTree(const std::string& path);
// Removes every folder beside `own` whose name starts with `prefix` and whose owner is gone.
void RemoveAbandonedScratchFolders(const std::string& own, std::string_view prefix);
// Bytes free for this user on the volume that holds `path`; none when the system cannot say.
std::optional<std::uint64_t> FreeSpaceAt(const std::string& path);

namespace native {

// The lock that marks a scratch folder in use: held on a file inside it, which stays when its
// holder dies, the lock going with the holder.
inline constexpr char kScratchOwnerFile[] = ".owner";
std::intptr_t HoldScratchOwner(const std::string& folder);
void LetGoScratchOwner(std::intptr_t owner);
// Whether `folder` has an owner file that nobody holds: its owner is gone.
bool ScratchOwnerGone(const std::string& folder);

}  // namespace native

}  // namespace glitchmill

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/failure.h"

namespace glitchmill {

// A file made whole by one operation (a copy, a combination file, a patch) is written under a
// temporary name in the folder of the file it replaces, then renamed over it in one step: the old
// file stays exactly as it was until the new one is complete, and a cancel or a failure leaves no
// trace. Where `path` is a symbolic link, the file it points to is replaced and the link kept.
//
//   FileReplacement replacement(path);      // refuses a folder, a FIFO, a read-only file...
//   write everything to replacement.TemporaryPath();
//   replacement.Commit();                   // or let it go: the temporary file is removed
class FileReplacement {
 public:
  // How a failure is reported, from the system's reason; by default "Cannot write to file".
  using FailureOf = std::function<Failure(std::string_view reason)>;

  // Creates the temporary file, empty, under a name no file has. An existing file at `path` must
  // be a regular file this process may write, as if it were to be written in place.
  explicit FileReplacement(const std::string& path, FailureOf failure = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& TemporaryPath() const { return temporary_; }
  // The file that Commit replaces: `path` with links at its end followed.
  const std::string& FinalPath() const { return final_; }

  // Puts the temporary file in the place of the final one (which keeps its permissions where it
  // existed). A failure leaves the old file as it was and the temporary one removed.
  void Commit();
  // Commit for a file that can be made again from what it was made of (a copy of a source that
  // stays): the new file takes the old one's place without the system first being asked to
  // write its data out. ext4 asks that of a rename over an existing file, so that a power cut
  // soon after cannot leave an empty file in its place: for a 64 MiB copy 50 ms and more, and
  // the old file's removal, often the next run's, then waits for that writing too. Here the two
  // files swap names in one step (the final name always holds a whole file, old or new) and the
  // old one goes. Where the system cannot swap, as Commit.
  void CommitRemakeable();
  // Puts the temporary file at the final path only where no file of that name exists (checked
  // and done in one step): false, with the temporary file still pending, when one does. Other
  // failures as Commit's.
  bool CommitWithoutReplacing();
  // Removes the temporary file now; what the destructor does when Commit was not called.
  void Discard() noexcept;

  // `failure` with the temporary file's name replaced by the path given, which is the file the
  // user knows of.
  Failure NamingGivenPath(const Failure& failure) const;

 private:
  [[noreturn]] void Fail(std::string_view reason) const;

  std::string path_;
  std::string final_;
  std::string temporary_;
  FailureOf failure_;
  bool pending_ = false;  // the temporary file exists and was not renamed yet
};

// The temporary name beside `finalPath` that the `attempt`th try uses: hidden where names
// starting with a full stop are, and recognisably ours.
std::string TemporaryNameBeside(std::string_view finalPath, unsigned attempt);

}  // namespace glitchmill

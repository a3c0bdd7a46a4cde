#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace glitchmill {

// Copies `from` onto `to`, replacing a file of that name. A failure (source gone, destination
// locked or read-only, disk full, both names meaning the same file) throws a copy failure and
// never leaves a half-written destination behind; a file is never changed by a copy onto itself.
void CopyFileReplacing(const std::string& from, const std::string& to);

// Copies `from` straight into `to`, with no temporary file: for a copy in a private scratch
// folder that nobody sees before it is done, such as a test run's, where a whole-or-nothing
// replacement costs a second file and a rename the disk must order. A file `to` already is (a
// plain file with no other name: never a link, written through) is written over where it can
// be rather than emptied first, which some disks make costly (ext4 writes an emptied and
// rewritten file out at once). A failure throws a copy failure and may leave part of the copy;
// the caller discards it.
void CopyFileInPlace(const std::string& from, const std::string& to);

// Rewrites bytes in place: returns whether it changed any of them.
using ByteRewrite = std::function<bool(std::uint8_t* bytes, std::size_t length)>;

// Copies like CopyFileReplacing, and hands the copy's bytes first .. first + count - 1 to
// `rewrite` on their way, in order, in pieces (bytes the source has no longer count as zeros):
// the source is read once where the system allows. A failure of `rewrite` passes on as it is,
// with no destination left behind.
void CopyFileRewriting(const std::string& from, const std::string& to, std::int64_t first,
                       std::int64_t count, const ByteRewrite& rewrite);

// Deletes a file; false when it could not be deleted. Folders are never deleted.
bool RemoveFile(const std::string& path);

// True for an existing file, false for a folder or nothing.
bool FileExists(const std::string& path);
// True for an existing folder.
bool FolderExists(const std::string& path);

// A file's size and the time it was last written, as the system keeps them: two stamps differ
// once the file was written, short of a writer that puts its time back.
struct FileStamp {
  std::int64_t Size = 0;
  std::int64_t Written = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};
// None where nothing can be read of the file (gone, unreadable).
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace glitchmill

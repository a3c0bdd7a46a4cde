#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/native_io.h"

namespace glitchmill {

// The first bytes of an open file, mapped into memory to be read and changed in place: the
// system's own cache of the file is then the only copy, with nothing read in first and nothing
// written back at the end (a 64 MiB target saves two passes over its bytes and 64 MiB of memory).
//
// A mapping must never make a write fail where a write call would have said why, so a file is
// mapped only when that cannot happen:
// - the bytes hold no hole (a sparse file stays sparse, and a hole filled on a full disk would
//   fail as a fault at the byte, not as an error);
// - every page is made writable at once, before any byte is changed: a disk without room for
//   them, a file system that cannot, fails then, and the caller reads the file instead.
// Whatever still goes wrong afterwards (the file shrunk by another program, a disk error, a
// copy-on-write file system full when a page is written again) costs only that page: its
// changes are lost and said so by Unmap, never a crash of the process.
//
// POSIX only: on Windows a mapped page's failure cannot be caught without structured exception
// handling, which MinGW's compiler lacks, so Map always declines there and the caller reads the
// file as before.
class FileMapping {
 public:
  struct LostRange {
    std::int64_t First = 0;
    std::int64_t Count = 0;
  };

  FileMapping() = default;
  ~FileMapping();
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps bytes 0 .. length - 1 of `file` (open for reading and writing, at least that long) as
  // described above; an empty mapping, having changed nothing, when any condition fails.
  static FileMapping Map(native::FileHandle file, std::int64_t length) noexcept;

  explicit operator bool() const noexcept { return data_ != nullptr; }
  std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

  // Ends the mapping (its changes stay in the file) and returns the bytes whose changes a
  // failed page lost since it was made, as one range from the first such page to the end of the
  // last; empty when none was.
  std::vector<LostRange> Unmap() noexcept;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int guardSlot_ = -1;  // where the page failures of this mapping are noted
};

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <string>

namespace glitchmill::testing {

// A real file system of `bytes` bytes of its own (a tmpfs mounted on a fresh folder; it needs
// root), for faults a fake cannot show: a disk that fills while a sparse file gets its blocks.
// Unmounted and removed when it goes. Where it cannot be made, Path() is empty and
// WhyNot() says why.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::uint64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& WhyNot() const { return whyNot_; }

 private:
  std::string folder_;
  std::string path_;
  std::string whyNot_;
};

}  // namespace glitchmill::testing

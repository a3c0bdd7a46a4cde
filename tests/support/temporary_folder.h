#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glitchmill::testing {

// A fresh folder per test, removed with everything in it afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The UTF-8 path of `name` (UTF-8 too) inside the folder.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Files named by UTF-8 paths.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
// The names in `folder`, sorted: what a failed write must leave behind is exactly what was there.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);
// 0, 1, 2, ... 255, 0, 1, ... for `size` bytes.
std::vector<std::uint8_t> CountingBytes(std::size_t size);

}  // namespace glitchmill::testing

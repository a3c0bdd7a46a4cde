#include "platform/path_parts.h"

namespace glitchmill {
namespace {

std::size_t NameStart(std::string_view path) {
  const std::size_t last = path.find_last_of(PathSeparators());
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string FolderPart(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

std::string NamePart(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtensionPart(std::string_view path) {
  const std::string_view name = path.substr(NameStart(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

}  // namespace glitchmill

#include "platform/file_identity.h"
#include "platform/path_parts.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {
namespace {

// An open handle that closes itself; opened with no access, so that it asks nothing of the file
// and never waits for one, and with backup semantics, so that folders open too.
class Probe {
 public:
  explicit Probe(const std::string& path)
      : handle_(CreateFileW(win32::Wide(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~Probe() {
    if (Opened()) CloseHandle(handle_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  bool Opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Volume and index of an existing file or folder.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const Probe probe(path);
  return probe.Opened() && GetFileInformationByHandle(probe.Get(), &info) != 0;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const std::wstring first = win32::Wide(a);
  const std::wstring second = win32::Wide(b);
  return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = FolderPart(path);
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

std::string LinkedFilePath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return path;
  const Probe probe(path);
  if (!probe.Opened()) return path;
  wchar_t final[32768];
  const DWORD length = GetFinalPathNameByHandleW(probe.Get(), final, 32768, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 32768) return path;
  std::wstring resolved(final, length);
  if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    resolved = L"\\\\" + resolved.substr(8);
  } else if (resolved.rfind(L"\\\\?\\", 0) == 0) {
    resolved = resolved.substr(4);
  }
  return win32::Utf8(resolved);
}

bool SameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool firstExists = Identity(first, a);
  const bool secondExists = Identity(second, b);
  if (firstExists && secondExists) return SameIdentity(a, b);
  if (firstExists != secondExists) return false;
  if (!SameNameIgnoringCase(NamePart(first), NamePart(second))) return false;
  if (Identity(FolderOf(first), a) && Identity(FolderOf(second), b)) return SameIdentity(a, b);
  // Folders that do not exist either: nothing can be written there; compare the spelling.
  return SameNameIgnoringCase(first, second);
}

std::string NotARegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  // What the system itself says when a folder is opened as a file.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return win32::ErrorText(ERROR_ACCESS_DENIED);
  const Probe probe(path);
  if (probe.Opened() && GetFileType(probe.Get()) != FILE_TYPE_DISK) return "Not a regular file";
  return {};
}

}  // namespace glitchmill

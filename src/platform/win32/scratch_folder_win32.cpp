#include <windows.h>

#include <random>
#include <string>

#include "common/failure.h"
#include "platform/scratch_folder.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) {
    throw Failure(kInOutErrorKind,
                  "Cannot find the temporary folder: " + win32::ErrorText(GetLastError()));
  }
  const std::wstring folder(temporary, length);
  const std::wstring base = folder + win32::Wide(prefix);
  std::random_device seed;
  std::mt19937 random(seed());
  // The temporary folder lies in the user's own profile, whose permissions the new folder takes:
  // other users cannot open it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    wsprintfW(suffix, L"%08X", static_cast<unsigned>(random()));
    const std::wstring candidate = base + suffix;
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = win32::Utf8(candidate);
      owner_ = native::HoldScratchOwner(path_);
      RemoveAbandonedScratchFolders(path_, prefix);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " + win32::Utf8(folder) +
                                         ": " + win32::ErrorText(GetLastError()));
    }
  }
  throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " + win32::Utf8(folder));
}

namespace native {

// Opened with no sharing and kept open: nobody else can open the file while its holder lives, and
// the file stays when the holder dies.
std::intptr_t HoldScratchOwner(const std::string& folder) {
  const std::wstring file = win32::Wide(folder + "\\" + kScratchOwnerFile);
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

void LetGoScratchOwner(std::intptr_t owner) {
  if (owner != -1) CloseHandle(reinterpret_cast<HANDLE>(owner));
}

bool ScratchOwnerGone(const std::string& folder) {
  const std::wstring file = win32::Wide(folder + "\\" + kScratchOwnerFile);
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;  // held, or no owner file
  CloseHandle(handle);
  return true;
}

}  // namespace native
}  // namespace glitchmill

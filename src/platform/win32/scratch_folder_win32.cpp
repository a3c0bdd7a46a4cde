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
    throw Failure(kInOutErrorKind, "Cannot find the temporary folder: " +
                                       win32::ErrorText(GetLastError()));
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
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " + win32::Utf8(folder) +
                                         ": " + win32::ErrorText(GetLastError()));
    }
  }
  throw Failure(kInOutErrorKind, "Cannot create a scratch folder in " + win32::Utf8(folder));
}

}  // namespace glitchmill

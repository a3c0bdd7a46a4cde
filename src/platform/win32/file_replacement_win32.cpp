#include "platform/file_identity.h"
#include "platform/file_replacement.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

FileReplacement::FileReplacement(const std::string& path, FailureOf failure)
    : path_(path), final_(LinkedFilePath(path)), failure_(std::move(failure)) {
  if (const std::string odd = NotARegularFile(final_); !odd.empty()) Fail(odd);
  const std::wstring final = win32::Wide(final_);
  const DWORD attributes = GetFileAttributesW(final.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A file that could not be written in place is not replaced either: read-only stays
    // read-only, and a file another program holds says so now, not after the whole copy.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) Fail(win32::ErrorText(ERROR_ACCESS_DENIED));
    const HANDLE probe = CreateFileW(final.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) Fail(win32::ErrorText(GetLastError()));
    CloseHandle(probe);
  }
  for (unsigned attempt = 0;; ++attempt) {
    temporary_ = TemporaryNameBeside(final_, attempt);
    const HANDLE file = CreateFileW(win32::Wide(temporary_).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      pending_ = true;
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 16) Fail(win32::ErrorText(error));
  }
}

// NTFS asks nothing of a rename that would make it cost more.
void FileReplacement::CommitRemakeable() { Commit(); }

void FileReplacement::Commit() {
  if (!pending_) return;
  if (!MoveFileExW(win32::Wide(temporary_).c_str(), win32::Wide(final_).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    Discard();
    Fail(win32::ErrorText(error));
  }
  pending_ = false;
}

bool FileReplacement::CommitWithoutReplacing() {
  if (!pending_) return true;
  if (!MoveFileExW(win32::Wide(temporary_).c_str(), win32::Wide(final_).c_str(), 0)) {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    Discard();
    Fail(win32::ErrorText(error));
  }
  pending_ = false;
  return true;
}

void FileReplacement::Discard() noexcept {
  if (!pending_) return;
  DeleteFileW(win32::Wide(temporary_).c_str());
  pending_ = false;
}

}  // namespace glitchmill

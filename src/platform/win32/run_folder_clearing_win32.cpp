#include "platform/run_folder_clearing.h"

#include <windows.h>

#include <vector>

#include "platform/scratch_folder.h"
#include "platform/win32/sole_file_win32.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

bool ClearRunFolderKeeping(const std::string& folder, const std::string& keptName) {
  const std::wstring path = win32::Wide(folder);
  const DWORD folderAttributes = GetFileAttributesW(path.c_str());
  // A junction or a link in the folder's place is not followed.
  if (folderAttributes == INVALID_FILE_ATTRIBUTES ||
      (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (folderAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const std::wstring kept = win32::Wide(keptName);
  bool cleared = true;
  std::vector<std::string> folders;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring entry = path + L"\\" + name;
    const DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      folders.push_back(win32::Utf8(entry));
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A junction or a folder link: removed itself, never what it leads to.
      if (!RemoveDirectoryW(entry.c_str())) cleared = false;
      continue;
    }
    if (name == kept && win32::IsPlainSoleFile(entry, attributes)) continue;
    if (!win32::DeleteFileEvenReadOnly(entry, attributes)) cleared = false;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& inner : folders)
    if (!RemoveFolderTree(inner).empty()) cleared = false;
  return cleared;
}

}  // namespace glitchmill

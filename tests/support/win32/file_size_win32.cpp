#include <windows.h>
#include <winioctl.h>

#include "platform/path_text.h"
#include "support/file_size.h"

namespace glitchmill::testing {

// Not std::filesystem::resize_file: MinGW's runtime first walks every volume to check the free
// space, which fails now and then under Wine, and on NTFS a file grown without the sparse flag
// takes its whole size from the disk.
bool ResizeFile(const std::string& path, std::uint64_t size) {
  const HANDLE file =
      CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool resized =
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(file) != 0;
  CloseHandle(file);
  return resized;
}

}  // namespace glitchmill::testing

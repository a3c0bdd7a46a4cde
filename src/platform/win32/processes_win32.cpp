#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/processes.h"
#include "platform/win32/windows_text.h"

namespace glitchmill {

std::vector<RunningProcess> ListRunningProcesses() {
  std::vector<RunningProcess> processes;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    processes.push_back(
        {static_cast<std::int64_t>(entry.th32ProcessID), win32::Utf8(entry.szExeFile)});
  }
  CloseHandle(snapshot);
  return processes;
}

std::int64_t CurrentProcessId() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

bool TerminateProcessById(std::int64_t id) {
  if (id <= 0) return false;
  const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return false;
  const bool asked = TerminateProcess(process, 0) != 0;
  CloseHandle(process);
  return asked;
}

namespace {

bool ShellOpen(const std::string& file, std::string_view parameters, HWND owner = nullptr) {
  const std::wstring wideFile = win32::Wide(file);
  const std::wstring wideParameters = win32::Wide(parameters);
  const HINSTANCE result = ShellExecuteW(owner, L"open", wideFile.c_str(),
                                         wideParameters.empty() ? nullptr : wideParameters.c_str(),
                                         nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

// The parameter text goes to the program unchanged; the program splits it itself.
bool LaunchProgram(const std::string& program, std::string_view parameters) {
  return ShellOpen(program, parameters);
}

std::string ResolveProgramPath(const std::string& program) {
  if (program.empty()) return program;
  const std::wstring wide = win32::Wide(program);
  std::wstring found(MAX_PATH, L'\0');
  const bool bare = wide.find_first_of(L"\\/:") == std::wstring::npos;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = bare ? SearchPathW(nullptr, wide.c_str(), L".exe",
                                            static_cast<DWORD>(found.size()), found.data(), nullptr)
                              : GetFullPathNameW(wide.c_str(), static_cast<DWORD>(found.size()),
                                                 found.data(), nullptr);
    if (length == 0) return program;
    if (length < found.size()) {
      found.resize(length);
      return win32::Utf8(found);
    }
    found.assign(length, L'\0');  // too small: the length needed, its terminator included
  }
  return program;
}

bool OpenDocument(const std::string& path, NativeWindow owner) {
  // A window drawn by an off-screen platform has a handle that names no window of the system.
  HWND window = reinterpret_cast<HWND>(owner);
  if (window != nullptr && IsWindow(window) == FALSE) window = nullptr;
  return ShellOpen(path, {}, window);
}

}  // namespace glitchmill

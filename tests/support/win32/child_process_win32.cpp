#include <windows.h>

#include <filesystem>

#include "platform/win32/windows_text.h"
#include "support/child_process.h"
#include "support/temporary_folder.h"

namespace glitchmill::testing {
namespace {

// One argument as the C runtime's command-line splitter reads it back unchanged.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

// The C runtime writes "\n" to a text-mode stream as CR LF; the tests compare the lines.
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

HANDLE InheritableOutput(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(win32::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder,
                       const std::function<bool()>& interruptWhen) {
  TemporaryFolder outputs;
  const std::string outPath = outputs.File("out");
  const std::string errPath = outputs.File("err");
  std::wstring commandLine = Quoted(win32::Wide(program));
  for (const auto& argument : arguments) commandLine += L" " + Quoted(win32::Wide(argument));

  ChildResult result;
  const HANDLE out = InheritableOutput(outPath);
  const HANDLE err = InheritableOutput(errPath);
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    const std::wstring wideProgram = win32::Wide(program);
    const std::wstring wideFolder = win32::Wide(folder);
    if (CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       interruptWhen ? CREATE_NEW_PROCESS_GROUP : 0, nullptr,
                       wideFolder.c_str(), &startup, &child)) {
      bool running = false;
      if (interruptWhen) {
        const auto due = std::chrono::steady_clock::now() + kLongestWaitToInterrupt;
        do {
          running = WaitForSingleObject(child.hProcess, 10) == WAIT_TIMEOUT;
        } while (running && !interruptWhen() && std::chrono::steady_clock::now() < due);
      }
      if (running) {
        // Without a console of its own to share (as under Wine's test runner) the event goes
        // nowhere.
        if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) ||
            WaitForSingleObject(child.hProcess, 20000) == WAIT_TIMEOUT) {
          result.interruptDelivered = false;
          TerminateProcess(child.hProcess, 1);
        }
      }
      WaitForSingleObject(child.hProcess, INFINITE);
      DWORD code = 0;
      if (GetExitCodeProcess(child.hProcess, &code)) result.exitStatus = static_cast<int>(code);
      CloseHandle(child.hThread);
      CloseHandle(child.hProcess);
    }
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (std::filesystem::exists(outPath)) result.out = WithLineFeeds(ReadText(outPath));
  if (std::filesystem::exists(errPath)) result.err = WithLineFeeds(ReadText(errPath));
  return result;
}

}  // namespace glitchmill::testing

#include "testhost/hosted_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ascii_case.h"
#include "platform/path_parts.h"

namespace glitchmill {
namespace {}  // namespace

std::string QuoteIf(bool flag, std::string_view text) {
  if (!flag) return std::string(text);
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted.append(text);
  quoted += '"';
  return quoted;
}

std::string TestProgramSetup::Parameters(std::string_view target) const {
  return TextBefore + QuoteIf(QuoteTarget, target) + TextAfter;
}

bool ExecutableMatches(std::string_view executable, std::string_view name) {
  const std::string wanted = AsciiLowercase(name);
  return AsciiLowercase(NamePart(executable)) == wanted || AsciiLowercase(executable) == wanted;
}

namespace {

// The file a path leads to, links followed; the path itself where it leads nowhere.
std::string Resolved(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

bool RunsScript(const RunningProcess& process, const ScriptProgram& script) {
  if (process.Executable != script.Interpreter) return false;
  for (const std::string& argument : process.Arguments) {
    if (argument == script.Path || Resolved(argument) == Resolved(script.Path)) return true;
  }
  return false;
}

}  // namespace

std::optional<ScriptProgram> ReadScriptProgram(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;
#else
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!std::getline(file, line) || !line.starts_with("#!")) return std::nullopt;
  std::istringstream words(line.substr(2));
  std::string interpreter;
  if (!(words >> interpreter)) return std::nullopt;
  if (NamePart(interpreter) == "env") {
    std::string program;
    while (words >> program && program.starts_with("-")) {
    }
    if (program.empty() || program.starts_with("-")) return std::nullopt;
    // As env finds it: the first folder of PATH that holds it.
    interpreter = program.find('/') == std::string::npos ? ResolveProgramPath(program) : program;
  }
  return ScriptProgram{Resolved(interpreter), path};
#endif
}

std::vector<std::int64_t> ProcessesToTerminate(const std::vector<RunningProcess>& running,
                                               std::string_view name, std::int64_t self,
                                               const std::optional<ScriptProgram>& script) {
  std::vector<std::int64_t> ids;
  if (name.empty()) return ids;
  for (const RunningProcess& process : running) {
    if (process.Id == self) continue;
    if (ExecutableMatches(process.Executable, name) || (script && RunsScript(process, *script)))
      ids.push_back(process.Id);
  }
  return ids;
}

namespace {

int Terminate(std::string_view name, const std::optional<ScriptProgram>& script) {
  if (name.empty()) return 0;
  int asked = 0;
  for (std::int64_t id :
       ProcessesToTerminate(ListRunningProcesses(), name, CurrentProcessId(), script)) {
    if (TerminateProcessById(id)) ++asked;
  }
  return asked;
}

}  // namespace

int TerminateProcessesByName(std::string_view name) { return Terminate(name, std::nullopt); }

int TerminateTestProgram(const std::string& path) {
  return Terminate(NamePart(path), ReadScriptProgram(path));
}

}  // namespace glitchmill

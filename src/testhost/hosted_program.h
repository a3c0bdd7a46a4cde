#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace glitchmill {

// The text in double quotes when `flag` is set, else unchanged.
std::string QuoteIf(bool flag, std::string_view text);

// How the test program is started on a damaged file: by "Execute", by the test runs of a
// search, and as the dialogs show it.
struct TestProgramSetup {
  std::string Program;
  std::string TextBefore;
  std::string TextAfter;
  bool QuoteTarget = false;
  // A test run passes its copy's full path; otherwise its bare name (the program runs in the
  // copy's folder). "Execute" passes the target as the target path names it.
  bool FullPath = true;

  // The parameters for a run on `target`: the text before, the target (quoted when asked), the
  // text after, with nothing added between them.
  std::string Parameters(std::string_view target) const;
};

// Whether a running process's executable text matches `name`: its name part, or else the whole
// text, equal to `name` with the letters a to z compared without case (no other character).
bool ExecutableMatches(std::string_view executable, std::string_view name);

// A test program that is a script: a running copy of it shows as its interpreter (the program
// its "#!" line names, as a path the system resolved) with the script's path among its
// arguments.
struct ScriptProgram {
  std::string Interpreter;
  std::string Path;
};

// The script at `path` with the interpreter its first line names ("#!/bin/sh",
// "#!/usr/bin/env python3", found on PATH as env finds it); nullopt for any other file, and on
// Windows, which starts no program by a "#!" line.
std::optional<ScriptProgram> ReadScriptProgram(const std::string& path);

// The processes of `running` that TerminateProcessesByName ends: every match but `self`; with a
// script, also every run of its interpreter on that script.
std::vector<std::int64_t> ProcessesToTerminate(const std::vector<RunningProcess>& running,
                                               std::string_view name, std::int64_t self,
                                               const std::optional<ScriptProgram>& script = {});

// Terminates every running process that matches `name`, except this program itself (ending
// itself would lose the user's list). An empty name matches nothing. Failures pass silently.
// Returns how many processes were asked to end.
int TerminateProcessesByName(std::string_view name);
// The same for the test program at `path`: its name, and its interpreter's runs of it when it is
// a script.
int TerminateTestProgram(const std::string& path);

}  // namespace glitchmill

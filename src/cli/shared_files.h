#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

namespace glitchmill {

// A file a command reads or writes, with what it is to the command ("the source", "the log";
// never empty).
struct CommandFile {
  const char* Role;
  std::string Path;
};

// Refuses a command whose outputs would land on one of its inputs or on each other (the log
// written over the source, the combination file over the target): every output is compared
// with every input and every output before it, by what the paths lead to (see SameFile).
// Prints what collides on `messages`, naming both paths, and returns false; true when nothing
// does. Asked before anything is written.
bool NoSharedFiles(std::initializer_list<CommandFile> inputs,
                   std::initializer_list<std::optional<CommandFile>> outputs,
                   std::ostream& messages);

}  // namespace glitchmill

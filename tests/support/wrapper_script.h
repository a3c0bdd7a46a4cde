#pragma once

#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_folder.h"

namespace glitchmill::testing {

struct WrapperScript {
  std::string Script;
  std::string Program;  // the copy it runs
};

// A wrapper script in a folder of `folder` whose path has a space, which runs a copy of `program`
// (under a name with a space and of the folder's own, "planted faults glitchmill-test-...", so
// that tests at once each look for theirs) on its first argument as a child of its own and exits
// with the child's status, as a shell reports it.
inline WrapperScript WriteWrapperScript(const TemporaryFolder& folder, const std::string& program) {
  const std::string spaced = folder.File("with space");
  std::filesystem::create_directory(std::filesystem::u8path(spaced));
  const std::string copy = spaced + "/planted faults " + folder.Path().filename().string();
  std::filesystem::copy_file(program, std::filesystem::u8path(copy));
  const std::string script = spaced + "/wrapper.sh";
  std::ofstream(script) << "#!/bin/sh\n\"" << copy << "\" \"$1\"\nexit $?\n";
  std::filesystem::permissions(std::filesystem::u8path(script), std::filesystem::perms::owner_all);
  return {script, copy};
}

}  // namespace glitchmill::testing

#endif

#include "cli/shared_files.h"

#include <cctype>
#include <vector>

#include "platform/file_identity.h"

namespace glitchmill {

bool NoSharedFiles(std::initializer_list<CommandFile> inputs,
                   std::initializer_list<std::optional<CommandFile>> outputs,
                   std::ostream& messages) {
  std::vector<CommandFile> earlier(inputs);
  for (const std::optional<CommandFile>& output : outputs) {
    if (!output) continue;
    for (const CommandFile& other : earlier) {
      if (!SameFile(output->Path, other.Path)) continue;
      std::string role = output->Role;
      role.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(role.front())));
      messages << role << " \"" << output->Path << "\" and " << other.Role << " \"" << other.Path
               << "\" are the same file: refused, nothing was written.\n";
      return false;
    }
    earlier.push_back(*output);
  }
  return true;
}

}  // namespace glitchmill

#include "hunt/reproduction_line.h"

#include <algorithm>

#include "platform/path_parts.h"

namespace glitchmill {

std::string ShellWord(std::string_view text) {
#ifdef _WIN32
  // cmd.exe reads these; inside double quotes only " itself cannot be written (no file name
  // holds one).
  const bool plain = !text.empty() && text.find_first_of(" \t&|<>()^%!\"") == std::string_view::npos;
  return plain ? std::string(text) : "\"" + std::string(text) + "\"";
#else
  const bool plain =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ':' || c == ',';
      });
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string ReproductionLine(const BucketRow& bucket, const std::vector<Finding>& findings,
                             const std::string& folder, const CampaignSettings& settings,
                             const std::string& cli) {
  const std::string rows = BucketRowsFile(bucket, findings);
  // The copy takes the source's extension, as far as it is letters and digits: the program may
  // go by it, and the line must stay one plain word for it.
  std::string extension;
  for (const char c : ExtensionPart(settings.SourcePath))
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')
      extension += c;
  const std::string copy = "bucket-" + std::to_string(bucket.Bucket) + extension;
  return ShellWord(cli) + " apply " + ShellWord(folder + "/" + rows) + " --source " +
         ShellWord(settings.SourcePath) + " --target " + copy + " && " +
         ShellWord(settings.Program.Program) + " " + settings.Program.Parameters(copy);
}

}  // namespace glitchmill

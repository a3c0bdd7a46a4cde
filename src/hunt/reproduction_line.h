#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hunt/bucket_sorting.h"
#include "hunt/campaign_settings.h"
#include "hunt/findings_file.h"

namespace glitchmill {

// `text` as one word of the system's shell: in single quotes for a POSIX shell ('it'\''s'), in
// double quotes for Windows' (cmd.exe) where it holds a space or a character the shell reads.
// Plain words are left as they are.
std::string ShellWord(std::string_view text);

// One line for the system's shell that makes the bucket's damaged file again in the current
// folder and runs the test program on it, as a tester pastes it:
//   glitchmill-cli apply '<folder>/bucket-3.cmb' --source '<source>' --target bucket-3.png &&
//   '<program>' <text before>bucket-3.png<text after>
// from the bucket's narrowed rows, or its first finding's where it was not narrowed. `cli` is how
// the command line program is called. The text before and after the file is the user's own, as
// the program's line holds it.
std::string ReproductionLine(const BucketRow& bucket, const std::vector<Finding>& findings,
                             const std::string& folder, const CampaignSettings& settings,
                             const std::string& cli = "glitchmill-cli");

}  // namespace glitchmill

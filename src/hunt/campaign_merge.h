#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glitchmill {

struct MergeReport {
  enum class Ending {
    Merged,
    Refused,  // a folder is not a hunt's, or holds another campaign (Message)
    Failed,   // a file could not be read or written (Message); the output folder may be partial
  };
  Ending Result = Ending::Failed;
  std::string Message;
  std::uint64_t Findings = 0;
  std::uint64_t RunsDone = 0;
  std::uint64_t Runs = 0;  // the campaign's runs, the most any part asked for
};

// Joins the output folders of hunts of one campaign (its shards, or parts made at different
// times) into `out`: every finding once, with its rows' file, in run order; the runs done of
// all. `out` may be new, or a folder of the same campaign, one of the parts included. Folders of
// different campaigns are refused before anything is written.
MergeReport MergeCampaigns(const std::vector<std::string>& folders, const std::string& out);

}  // namespace glitchmill

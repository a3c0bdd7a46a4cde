#include "hunt/campaign_merge.h"

#include <algorithm>
#include <map>
#include <optional>

#include "common/failure.h"
#include "hunt/bucket_sorting.h"
#include "hunt/campaign_record.h"
#include "hunt/findings_file.h"
#include "hunt/narrowed_files.h"
#include "platform/file_identity.h"
#include "platform/file_operations.h"
#include "platform/scratch_folder.h"

namespace glitchmill {
namespace {

struct Part {
  std::string Folder;
  CampaignRecord Record;
  std::vector<Finding> Findings;
};

MergeReport Refusal(std::string message) {
  MergeReport report;
  report.Result = MergeReport::Ending::Refused;
  report.Message = std::move(message);
  return report;
}

}  // namespace

MergeReport MergeCampaigns(const std::vector<std::string>& folders, const std::string& out) {
  std::vector<Part> parts;
  try {
    for (const std::string& folder : folders) {
      std::optional<CampaignRecord> record;
      if (FolderExists(folder)) record = ReadCampaignRecord(folder);
      if (!record)
        return Refusal("\"" + folder + "\" is not a hunt's folder: it has no " + kCampaignFileName +
                       ".");
      parts.push_back({folder, std::move(*record), {}});
    }
    if (FileExists(out)) return Refusal("\"" + out + "\" is a file, not a folder.");
    if (FolderExists(out)) {
      if (std::optional<CampaignRecord> record = ReadCampaignRecord(out)) {
        parts.push_back({out, std::move(*record), {}});
      } else if (FileExists(out + "/" + kFindingsFileName)) {
        return Refusal("\"" + out + "\" has findings but no " + kCampaignFileName +
                       ": it is not a hunt's folder.");
      }
    }
  } catch (const Failure& failure) {
    return Refusal(failure.Message());
  }
  if (parts.empty()) return Refusal("There are no folders to merge.");
  // Read whole before anything is written: a part whose findings do not read (a line that names
  // a file the hunt never writes among them) is refused as it is.
  try {
    for (Part& part : parts)
      part.Findings = ReadFindingsFile(part.Folder + "/" + kFindingsFileName).Findings;
  } catch (const Failure& failure) {
    return Refusal(failure.Message());
  }
  for (const Part& part : parts) {
    const std::string difference =
        IdentityDifference(parts.front().Record.Identity, part.Record.Identity);
    if (!difference.empty()) {
      return Refusal("\"" + part.Folder + "\" and \"" + parts.front().Folder +
                     "\" are parts of different campaigns: " + DifferenceSentence(difference) +
                     ".");
    }
  }

  MergeReport report;
  try {
    if (!FolderExists(out) && !MakeFolder(out))
      throw Failure(kInOutErrorKind, "Cannot create the folder \"" + out + "\".");
    CampaignRecord merged = parts.front().Record;
    std::map<std::uint64_t, Finding> findings;
    std::map<std::uint64_t, std::string> heldIn;  // run -> the folder of the part it came from
    for (const Part& part : parts) {
      merged.Runs = std::max(merged.Runs, part.Record.Runs);
      merged.Done.Merge(part.Record.Done);
      const bool isOut =
          SameFile(part.Folder + "/" + kCampaignFileName, out + "/" + kCampaignFileName);
      for (const Finding& finding : part.Findings) {
        merged.Done.Insert(finding.Run);
        if (!findings.emplace(finding.Run, finding).second) continue;
        heldIn[finding.Run] = part.Folder;
        if (isOut) continue;
        CopyFileReplacing(part.Folder + "/" + finding.Combos, out + "/" + finding.Combos);
      }
    }
    std::vector<Finding> ordered;
    for (const auto& [run, finding] : findings) ordered.push_back(finding);
    // Each part numbered its own buckets, and named its narrowed files by them.
    NumberBuckets(ordered);
    PlaceNarrowedFiles(
        ordered, out, [&](const Finding& finding) { return heldIn.at(finding.Run); },
        merged.SourcePath);
    WriteFindingsFile(out + "/" + kFindingsFileName, ordered);
    WriteCampaignRecord(out, merged);
    report.Result = MergeReport::Ending::Merged;
    report.Findings = ordered.size();
    report.RunsDone = merged.Done.Count();
    report.Runs = merged.Runs;
  } catch (const Failure& failure) {
    report.Result = MergeReport::Ending::Failed;
    report.Message = failure.Message();
  }
  return report;
}

}  // namespace glitchmill

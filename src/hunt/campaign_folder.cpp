#include "hunt/campaign_folder.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "combos/combination_file.h"
#include "common/failure.h"
#include "common/run_seed.h"
#include "hunt/bucket_sorting.h"
#include "hunt/narrowed_files.h"
#include "narrowing/row_application.h"
#include "platform/file_operations.h"
#include "platform/path_text.h"
#include "platform/scratch_folder.h"

namespace glitchmill {
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The first name in `folder` (by name) that a hunt writes its files under; empty when none.
std::string HuntFileNameTaken(const std::string& folder) {
  std::error_code error;
  std::set<std::string> taken;
  std::filesystem::directory_iterator entries(PathFromUtf8(folder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string name = Utf8FromPath(entries->path().filename());
    if (IsHuntFileName(name)) taken.insert(std::move(name));
  }
  if (error)
    throw Failure(kInOutErrorKind, "Cannot read the folder " + Quoted(folder) + ": " +
                                       error.message());
  return taken.empty() ? "" : *taken.begin();
}

}  // namespace

CampaignFolder::CampaignFolder(std::string folder, CampaignSettings& settings,
                               const std::string& sourceHash, std::int64_t sourceSize)
    : folder_(std::move(folder)) {
  if (FileExists(folder_))
    throw CampaignRefused{Quoted(folder_) + " is a file, not a folder for a hunt's findings."};
  std::optional<CampaignRecord> stored;
  if (FolderExists(folder_)) {
    try {
      stored = ReadCampaignRecord(folder_);
    } catch (const Failure& failure) {
      throw CampaignRefused{failure.Message()};
    }
    if (!stored && FileExists(File(kFindingsFileName))) {
      throw CampaignRefused{Quoted(folder_) + " has findings but no " + kCampaignFileName +
                            ": it is not a hunt's folder that can go on."};
    }
  }
  if (!settings.Seed) settings.Seed = stored ? stored->Seed() : SeedFromClock();
  record_.Identity = CampaignIdentity(settings, sourceHash, sourceSize);
  if (stored) {
    const std::string difference = IdentityDifference(record_.Identity, stored->Identity);
    if (!difference.empty()) {
      throw CampaignRefused{Quoted(folder_) +
                            " holds another campaign: " + DifferenceSentence(difference) +
                            ". Give that campaign's options to go on with it, or choose another "
                            "output folder."};
    }
    record_.Runs = stored->Runs;
    record_.Done = stored->Done;
  } else {
    newCampaign_ = true;
    // A new campaign in a folder of the user's never writes over a file it did not make.
    const std::string taken = FolderExists(folder_) ? HuntFileNameTaken(folder_) : "";
    if (!taken.empty()) {
      throw CampaignRefused{Quoted(folder_) + " already holds \"" + taken +
                            "\", a name a hunt keeps its findings under, and a hunt never writes "
                            "over a file it did not make. Choose another output folder, or move "
                            "that file."};
    }
  }
  record_.Runs = std::max(record_.Runs, settings.Runs);
  record_.SourcePath = settings.SourcePath;
}

bool CampaignFolder::Open() {
  if (!FolderExists(folder_)) {
    if (!MakeFolder(folder_))
      throw Failure(kInOutErrorKind, "Cannot create the output folder " + Quoted(folder_) + ".");
    madeFolder_ = true;
  }
  try {
    lock_.emplace(File(kCampaignFileName));
  } catch (const Failure&) {
    throw CampaignRefused{Quoted(folder_) +
                          " is being written by another hunt. Two hunts, or two shards of one, "
                          "need folders of their own (join shards' folders afterwards with "
                          "--merge)."};
  }
  FindingsRead read;
  try {
    read = ReadFindingsFile(File(kFindingsFileName));
  } catch (const Failure& failure) {
    // Refused like any other file of the folder the campaign cannot go on with.
    lock_.reset();
    throw CampaignRefused{failure.Message()};
  }
  // A run is one finding however often its line stands in the file (a file edited or joined by
  // hand): the first line counts.
  std::set<std::uint64_t> runs;
  const auto repeated =
      std::remove_if(read.Findings.begin(), read.Findings.end(),
                     [&](const Finding& f) { return !runs.insert(f.Run).second; });
  const bool hadRepeats = repeated != read.Findings.end();
  read.Findings.erase(repeated, read.Findings.end());
  if (read.TornLastLine || hadRepeats) WriteFindingsFile(File(kFindingsFileName), read.Findings);
  findings_ = std::move(read.Findings);
  foundBefore_ = findings_.size();
  for (Finding& finding : findings_) {
    // A finding written after the last record of runs done is done all the same.
    record_.Done.Insert(finding.Run);
    // Kept before findings were sorted: its outcome and code are its signature.
    if (!finding.Signature)
      finding.Signature = SignatureText(finding.OutcomeAndCode(), std::nullopt);
  }
  NumberBuckets(findings_);
  Checkpoint();
  return read.TornLastLine;
}

void CampaignFolder::BeginKeeping() { appender_.emplace(File(kFindingsFileName)); }

void CampaignFolder::TakeBack() {
  // Closed first: Windows removes no file that is open.
  appender_.reset();
  lock_.reset();
  if (madeFolder_) {
    RemoveFolderTree(folder_);
  } else if (newCampaign_) {
    RemoveFile(File(kCampaignFileName));
    RemoveFile(File(kFindingsFileName));
  }
}

void CampaignFolder::Keep(const Finding& finding, const std::deque<Combination>& rows) {
  WriteCombinationFile(File(finding.Combos), rows);
  appender_->Append(finding);
  findings_.push_back(finding);
}

std::size_t CampaignFolder::Drop(const std::set<std::uint64_t>& runs) {
  const auto dropped = std::remove_if(findings_.begin(), findings_.end(), [&](const Finding& f) {
    if (!runs.contains(f.Run)) return false;
    RemoveFile(File(f.Combos));
    return true;
  });
  const auto count = static_cast<std::size_t>(findings_.end() - dropped);
  findings_.erase(dropped, findings_.end());
  return count;
}

void CampaignFolder::KeepNarrowed(const std::string& name, const std::vector<Combination>& rows,
                                  const std::string& sourcePath) {
  WriteCombinationFile(File(name), rows);
  std::vector<SearchedRow> written;
  std::vector<std::size_t> all;
  for (const Combination& row : rows) {
    all.push_back(written.size());
    written.push_back({written.size(), row});
  }
  WriteCopyWithRows(sourcePath, File(NarrowedCopyName(name, sourcePath)), written, all);
}

void CampaignFolder::Checkpoint() const { WriteCampaignRecord(folder_, record_); }

void CampaignFolder::Close(bool rewrite) {
  appender_.reset();
  std::sort(findings_.begin(), findings_.end(),
            [](const Finding& a, const Finding& b) { return a.Run < b.Run; });
  NumberBuckets(findings_);
  if (rewrite) WriteFindingsFile(File(kFindingsFileName), findings_);
  Checkpoint();
}

}  // namespace glitchmill

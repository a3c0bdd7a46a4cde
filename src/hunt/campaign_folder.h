#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/combination.h"
#include "hunt/campaign_record.h"
#include "hunt/campaign_settings.h"
#include "hunt/findings_file.h"
#include "platform/writing_lock.h"

namespace glitchmill {

// A folder that is not this campaign's, or not a hunt's at all: why, as the user reads it.
struct CampaignRefused {
  std::string Message;
};

// The output folder of a hunt's campaign: `campaign.json` (the campaign's identity and the runs
// done) and `findings.jsonl`, each finding's rows beside it as `run-NNNNNN.cmb`. It checks that a
// folder is this campaign's before anything is written, goes on with what the folder holds,
// keeps findings as they come, and takes back what it made when the hunt never ran. One hunt at a
// time writes a folder (a lock inside it, from Open on): two would interleave their records and
// lose findings. Not safe for several threads: the hunt calls it under its own lock.
class CampaignFolder {
 public:
  // Reads what `folder` holds for the campaign of `settings`, whose seed comes from the folder's
  // campaign (or else the clock) when it has none. Writes nothing. Throws CampaignRefused when the
  // folder is another campaign's or not a hunt's, a Failure when it cannot be read.
  CampaignFolder(std::string folder, CampaignSettings& settings, const std::string& sourceHash,
                 std::int64_t sourceSize);

  // Makes the folder when missing, takes its lock, drops a torn last line of the findings (true
  // when one was) and a second line of one run, counts the runs of the findings as done and writes the record. Throws
  // CampaignRefused when another hunt holds the folder, a Failure when it cannot be made or
  // written.
  bool Open();
  // Opens the findings file for the findings to come (making it when missing).
  void BeginKeeping();
  // Removes what Open made: the folder, or in a folder of the user's the record and findings of
  // a campaign that was new.
  void TakeBack();

  // The findings kept, before this hunt's and since, in the order they were kept; those kept
  // before sorting existed have their outcome and code as signature.
  std::vector<Finding>& Findings() { return findings_; }
  const std::vector<Finding>& Findings() const { return findings_; }
  std::size_t FoundBefore() const { return foundBefore_; }
  const RunSet& Done() const { return record_.Done; }

  // Writes the finding's rows and its line; a Failure says what could not be written.
  void Keep(const Finding& finding, const std::deque<Combination>& rows);
  // Takes back the findings of `runs` (their lines at Close, their rows now); returns how many.
  std::size_t Drop(const std::set<std::uint64_t>& runs);
  // Writes the rows of a bucket narrowed, named `name`, beside the findings, and the source with
  // them written (NarrowedCopyName), each whole or not at all.
  void KeepNarrowed(const std::string& name, const std::vector<Combination>& rows,
                    const std::string& sourcePath);
  // The folder's path, and the path of a file of it, by name.
  const std::string& Path() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  void MarkDone(std::uint64_t run) { record_.Done.Insert(run); }
  // Writes the record of runs done.
  void Checkpoint() const;
  // Leaves the findings file in run order, buckets numbered by first runs, as one job would have
  // written it (when anything changed: `rewrite`), and the record written.
  void Close(bool rewrite);

 private:
  std::string folder_;
  CampaignRecord record_;
  std::vector<Finding> findings_;
  std::size_t foundBefore_ = 0;
  bool newCampaign_ = false;
  bool madeFolder_ = false;
  std::optional<FindingsAppender> appender_;
  std::optional<WritingLock> lock_;
};

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "hunt/campaign_settings.h"
#include "hunt/run_set.h"

namespace glitchmill {

// The files of a hunt's output folder.
inline constexpr char kCampaignFileName[] = "campaign.json";
inline constexpr char kFindingsFileName[] = "findings.jsonl";

// What makes two hunts one campaign, as JSON: the source's hash and size, the corruption options,
// the test program's line, what counts, the timeout and the seed (a string: seeds pass 2^53),
// which `settings` must have.
// Not the number of runs, the jobs or the shard: more runs extend a campaign.
nlohmann::json CampaignIdentity(const CampaignSettings& settings, const std::string& sourceHash,
                                std::int64_t sourceSize);

// `DIR/campaign.json`: a campaign's identity and which of its runs are done.
struct CampaignRecord {
  nlohmann::json Identity;
  // The most runs any hunt of the campaign asked for.
  std::uint64_t Runs = 0;
  // The source as last named; informative only, the identity holds its hash.
  std::string SourcePath;
  RunSet Done;

  std::uint64_t Seed() const;
};

// The record in `folder`, none when it has no campaign.json; a Failure naming the file when one
// is there but is not a campaign record.
std::optional<CampaignRecord> ReadCampaignRecord(const std::string& folder);
// Written whole (beside, then renamed over the old one).
void WriteCampaignRecord(const std::string& folder, const CampaignRecord& record);

// What differs between two identities, said for a user ("the seed (7 here, 8 there)", "the source",
// ...), or empty when they are one campaign.
std::string IdentityDifference(const nlohmann::json& here, const nlohmann::json& there);
// "the seed ("7" against "8") differs", "the source's bytes, the timeout (...) differ".
std::string DifferenceSentence(const std::string& difference);

}  // namespace glitchmill

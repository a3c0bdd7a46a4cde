#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/cancel_flag.h"
#include "hunt/bucket_sorting.h"
#include "hunt/campaign_settings.h"
#include "hunt/findings_file.h"

namespace glitchmill {

// What one run of a bucket's rows gave.
struct BucketReproduction {
  std::string Described;  // how the program ended: "crashed (signal 11)", "exited with 0"...
  // The run as a finding's signature ("crash 11 at Parse < main"), or empty when it did not
  // count.
  std::string Signature;
  std::string ShownSignature;  // the same with the code named, as the tables show it
  bool Matches = false;        // the bucket's own signature
  std::string Failure;         // why the run could not be made; the rest is empty then
};

// Runs the test program once on a fresh copy of the source with the bucket's narrowed rows (its
// first finding's where it was not narrowed), traced as a hunt's runs are, and says whether it
// gave the bucket's fault again. `folder` is the hunt's output folder.
BucketReproduction ReproduceBucket(const CampaignSettings& settings, const std::string& folder,
                                   const BucketRow& bucket, const std::vector<Finding>& findings,
                                   const CancelFlag* cancel);

}  // namespace glitchmill

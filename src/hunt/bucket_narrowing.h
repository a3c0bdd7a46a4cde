#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/cancel_flag.h"
#include "engine/combination.h"
#include "hunt/campaign_settings.h"
#include "hunt/findings_file.h"
#include "narrowing/program_trials.h"

namespace glitchmill {

struct BucketNarrowing {
  // The rows found, in the order of the finding's rows; empty when the search did not end with
  // its answer (Message says why: cancelled, the test cannot tell the rows apart, ...).
  std::vector<Combination> Rows;
  std::string Message;
};

// How a hunt's test runs are made for `rows` of the campaign's source: its program, timeout,
// watched text and sanitizer options.
ProgramTrialSetup TrialSetupFor(const CampaignSettings& settings,
                                const std::vector<Combination>& rows);

// Narrows a finding's rows to the smallest set that still gives its bucket: the same outcome and
// code as all its rows give, and, for a crash with a site, that site. The site is checked on the
// set found; where it differs (a smaller set reached another fault of the same code) the search
// is made again with the site itself as what counts. Test runs as the hunt makes them, `jobs`
// at once; `testRuns` (may be empty) hears how many were made so far after each one.
BucketNarrowing NarrowFinding(const CampaignSettings& settings, const Finding& finding,
                              const std::vector<Combination>& rows, int jobs,
                              const CancelFlag* cancel,
                              const std::function<void(std::int64_t)>& testRuns = {});

}  // namespace glitchmill

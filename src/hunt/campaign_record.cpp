#include "hunt/campaign_record.h"

#include <cstdlib>

#include "common/failure.h"
#include "engine/corruption_mode_names.h"
#include "platform/file_operations.h"
#include "platform/whole_files.h"

namespace glitchmill {
namespace {

using nlohmann::json;

// A campaign.json that grew past this is not ours.
constexpr std::int64_t kLargestRecord = std::int64_t{64} << 20;
constexpr char kFormat[] = "glitchmill hunt campaign 1";

// Only what the run reads for its modes: a text a mode does not use changes nothing.
json CorruptionJson(const CorruptionOptions& options) {
  const CorruptionSettings& settings = options.Settings;
  json value{{"mode", NameOf(kValueModeNames, settings.ValueMode)}};
  switch (settings.ValueMode) {
    case ValueMode::WriteRandom:
      if (options.RandomByteRange.Enabled)
        value["range"] = {options.RandomByteRange.Low, options.RandomByteRange.High};
      break;
    case ValueMode::WriteSpecifiedValue:
      value["value"] = settings.SpecifiedValue;
      if (options.ByteSequence.Enabled)
        value["sequence"] = {options.ByteSequence.Start, options.ByteSequence.End};
      break;
    case ValueMode::IncreaseBy:
    case ValueMode::DecreaseBy:
      value["step"] = settings.StepText;
      break;
    case ValueMode::WriteZeroes:
      break;
  }
  json address{{"mode", NameOf(kAddressModeNames, settings.AddressMode)}};
  if (settings.AddressMode == AddressMode::SingleAddress)
    address["at"] = settings.SingleAddressText;
  if (settings.AddressMode == AddressMode::RandomInRange ||
      settings.AddressMode == AddressMode::AllInRange)
    address["range"] = {settings.RangeStartText, settings.RangeEndText};
  json search{{"mode", NameOf(kSearchConditionNames, settings.SearchCondition)}};
  if (settings.SearchCondition == SearchCondition::SpecifiedByte)
    search["byte"] = settings.SearchByteText;
  if (settings.SearchCondition == SearchCondition::ByteRange)
    search["range"] = {settings.SearchLowText, settings.SearchHighText};
  return {{"count", settings.Count}, {"value", value}, {"address", address}, {"search", search}};
}

json ProgramJson(const TestProgramSetup& program) {
  return {{"program", program.Program},
          {"before", program.TextBefore},
          {"after", program.TextAfter},
          {"quote", program.QuoteTarget},
          {"full_path", program.FullPath}};
}

[[noreturn]] void NotARecord(const std::string& path, const std::string& why) {
  throw Failure(kGeneralFailureKind,
                "\"" + path + "\" is not a campaign record of a hunt (" + why + ").");
}

std::string RecordPath(const std::string& folder) { return folder + "/" + kCampaignFileName; }

}  // namespace

json CampaignIdentity(const CampaignSettings& settings, const std::string& sourceHash,
                      std::int64_t sourceSize) {
  return {{"source", {{"xxh3_128", sourceHash}, {"size", sourceSize}}},
          {"corruption", CorruptionJson(settings.Corruption)},
          {"program", ProgramJson(settings.Program)},
          {"when", settings.Rules.Texts()},
          {"timeout_ms", settings.Timeout.count()},
          {"seed", std::to_string(settings.Seed.value())}};
}

std::uint64_t CampaignRecord::Seed() const {
  return std::stoull(Identity.at("seed").get<std::string>());
}

std::optional<CampaignRecord> ReadCampaignRecord(const std::string& folder) {
  const std::string path = RecordPath(folder);
  if (!FileExists(path)) return std::nullopt;
  const std::string text = ReadWholeFile(path, kLargestRecord);
  CampaignRecord record;
  try {
    const json document = json::parse(text);
    if (document.value("format", "") != kFormat) NotARecord(path, "its format is not named");
    record.Identity = document.at("identity");
    record.Seed();  // a seed that is not a number is not ours
    record.Runs = document.at("runs").get<std::uint64_t>();
    record.SourcePath = document.value("source_path", "");
    for (const json& range : document.at("done")) {
      const auto first = range.at(0).get<std::uint64_t>();
      const auto last = range.at(1).get<std::uint64_t>();
      if (first > last) NotARecord(path, "a range of runs done ends before it starts");
      record.Done.InsertRange(first, last);
    }
  } catch (const json::exception& error) {
    NotARecord(path, error.what());
  } catch (const std::logic_error&) {
    NotARecord(path, "its seed is not a number");
  }
  return record;
}

void WriteCampaignRecord(const std::string& folder, const CampaignRecord& record) {
  json done = json::array();
  for (const auto& [first, last] : record.Done.Ranges()) done.push_back({first, last});
  const json document{{"format", kFormat},
                      {"identity", record.Identity},
                      {"runs", record.Runs},
                      {"runs_done", record.Done.Count()},
                      {"source_path", record.SourcePath},
                      {"done", done}};
  WriteWholeFile(RecordPath(folder), document.dump(2) + "\n");
}

namespace {

// "10 s", "0.25 s": a number of milliseconds in seconds, without trailing zeros.
std::string SecondsText(const json& milliseconds) {
  if (!milliseconds.is_number_integer()) return milliseconds.dump();
  const std::int64_t ms = milliseconds.get<std::int64_t>();
  std::string text = std::to_string(ms / 1000);
  if (const std::int64_t rest = std::abs(ms % 1000); rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

}  // namespace

std::string IdentityDifference(const json& here, const json& there) {
  static const std::pair<const char*, const char*> kParts[] = {
      {"source", "the source's bytes"},       {"corruption", "the corruption options"},
      {"program", "the test program's line"}, {"when", "what counts"},
      {"timeout_ms", "the timeout"},          {"seed", "the seed"}};
  std::string differences;
  for (const auto& [key, name] : kParts) {
    if (here.value(key, json()) == there.value(key, json())) continue;
    if (!differences.empty()) differences += ", ";
    differences += name;
    if (std::string(key) == "seed")
      differences += " (" + here.value(key, json()).dump() + " against " +
                     there.value(key, json()).dump() + ")";
    // In seconds, as the window's field and the command line's --timeout say it.
    if (std::string(key) == "timeout_ms")
      differences += " (" + SecondsText(here.value(key, json())) + " against " +
                     SecondsText(there.value(key, json())) + ")";
  }
  if (differences.empty() && here != there) differences = "their records";
  return differences;
}

std::string DifferenceSentence(const std::string& difference) {
  const bool several = difference.find(", ") != std::string::npos;
  return difference + (several ? " differ" : " differs");
}

}  // namespace glitchmill

#include "cli/corruption_options.h"

#include <CLI/CLI.hpp>

#include "engine/corruption_mode_names.h"
#include "engine/hidden_parameter_entry.h"
#include "hex/hex_text.h"

namespace glitchmill {
namespace {

// Splits "NAME:REST" or "NAME"; REST is empty without a colon.
std::pair<std::string, std::string> SplitMode(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return {text, ""};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

// Splits "A-B" at its first "-"; the halves stay text, as a window's two fields would hold them.
std::pair<std::string, std::string> SplitRange(const std::string& option, const std::string& text) {
  const auto dash = text.find('-');
  if (dash == std::string::npos) {
    throw CLI::ValidationError(option, "\"" + text + "\" is not a range of the form A-B");
  }
  return {text.substr(0, dash), text.substr(dash + 1)};
}

// The mode "NAME" or "NAME:ARGUMENT" names in `names`, and its argument; a mode that takes none
// and is given one is no mode.
template <typename Mode, std::size_t Count>
std::pair<Mode, std::string> ModeIn(const std::array<ModeName<Mode>, Count>& names,
                                    const std::string& text, const std::string& option,
                                    const char* what) {
  const auto [name, argument] = SplitMode(text);
  const ModeName<Mode>* mode = Named(names, name);
  if (mode == nullptr || (!mode->TakesArgument && !argument.empty()))
    throw CLI::ValidationError(option, "\"" + text + "\" is not " + what);
  return {mode->Value, argument};
}

void ParseValueMode(const std::string& text, CorruptionSettings& settings) {
  const auto [mode, argument] = ModeIn(kValueModeNames, text, "--value", "a value mode");
  settings.ValueMode = mode;
  if (mode == ValueMode::WriteSpecifiedValue) {
    // The window keeps this one as a number, so it must be a byte here.
    const auto value = CheckHexEntry(argument, 2);
    if (argument.empty() || !value) {
      throw CLI::ValidationError("--value", "set: needs one or two hexadecimal digits");
    }
    settings.SpecifiedValue = static_cast<std::uint8_t>(value->Value);
  } else if (mode == ValueMode::IncreaseBy || mode == ValueMode::DecreaseBy) {
    settings.StepText = argument;
  }
}

void ParseAddressMode(const std::string& text, CorruptionSettings& settings) {
  const auto [mode, argument] = ModeIn(kAddressModeNames, text, "--address", "an address mode");
  settings.AddressMode = mode;
  if (mode == AddressMode::SingleAddress) {
    settings.SingleAddressText = argument;
  } else if (mode == AddressMode::RandomInRange || mode == AddressMode::AllInRange) {
    std::tie(settings.RangeStartText, settings.RangeEndText) = SplitRange("--address", argument);
  }
}

void ParseSearchCondition(const std::string& text, CorruptionSettings& settings) {
  const auto [mode, argument] =
      ModeIn(kSearchConditionNames, text, "--search", "a search condition");
  settings.SearchCondition = mode;
  if (mode == SearchCondition::SpecifiedByte) {
    settings.SearchByteText = argument;
  } else if (mode == SearchCondition::ByteRange) {
    std::tie(settings.SearchLowText, settings.SearchHighText) = SplitRange("--search", argument);
  }
}

// An option "A-B" of two bytes that the window asks for in two prompts; `check` is the window's
// own check of the two entries, `rule` what it requires, said when it refuses them.
template <typename Parameters>
void AddBytePairOption(CLI::App& command, const std::string& name, const char* form,
                       Parameters& parameters,
                       std::optional<Parameters> (*check)(std::string_view, std::string_view),
                       const std::string& rule, const std::string& help) {
  command
      .add_option_function<std::string>(
          name,
          [&parameters, name, check, rule](const std::string& text) {
            const auto [first, second] = SplitRange(name, text);
            const auto checked = check(first, second);
            if (!checked) throw CLI::ValidationError(name, "\"" + text + "\": " + rule);
            parameters = *checked;
          },
          help)
      ->type_name(form);
}

}  // namespace

void AddCorruptionOptions(CLI::App& command, CorruptionOptions& options) {
  command
      .add_option("--count", options.Settings.Count,
                  "Iterations, " + std::to_string(kLowestRunCount) + " to " +
                      std::to_string(kHighestRunCount) + " (default 1). Example: --count 5000")
      ->check(CLI::Range(kLowestRunCount, kHighestRunCount));
  command
      .add_option_function<std::string>(
          "--value", [&](const std::string& text) { ParseValueMode(text, options.Settings); },
          "random|zero|set:HH|inc:HH|dec:HH: the new value of a byte: random, zero, HH, the old "
          "value plus HH, or minus HH (default random). Example: --value inc:01")
      ->type_name("MODE");
  AddBytePairOption(command, "--random-range", "LO-HI", options.RandomByteRange,
                    &CheckRandomByteRange, "LO and HI are one or two hex digits each, LO below HI",
                    "Random values only from LO to HI, both included. Example: --random-range "
                    "10-20");
  AddBytePairOption(command, "--sequence", "START-END", options.ByteSequence, &CheckByteSequence,
                    "START and END are one or two hex digits each, and differ",
                    "With --value set:HH, write START, START+1, ... END and again instead of HH; "
                    "it falls when START > END. Example: --sequence 30-10 --value set:00");
  command
      .add_option_function<std::string>(
          "--address", [&](const std::string& text) { ParseAddressMode(text, options.Settings); },
          "random|single:AAAAAAAA|range:SSSSSSSS-EEEEEEEE|all:SSSSSSSS-EEEEEEEE: random "
          "addresses of the whole file, one address, random addresses of a range, or every "
          "address of a range in turn (the count follows the range) (default random). Example: "
          "--address range:00000100-000001FF")
      ->type_name("MODE");
  command
      .add_option_function<std::string>(
          "--search",
          [&](const std::string& text) { ParseSearchCondition(text, options.Settings); },
          "all|byte:HH|range:LO-HI: which old values are replaced (default all). Example: "
          "--search byte:FF")
      ->type_name("CONDITION");
}

}  // namespace glitchmill

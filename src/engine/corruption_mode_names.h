#pragma once

#include <array>
#include <string_view>

#include "engine/corruption_settings.h"

namespace glitchmill {

// The names of a corruption's modes, as the command line takes them ("set:HH") and a hunt's
// campaign records them. One table for both: a name changed on one side only would silently
// change which output folders a hunt goes on with.
template <typename Mode>
struct ModeName {
  Mode Value;
  std::string_view Name;
  bool TakesArgument;  // written NAME:ARGUMENT; the others stand alone
};

inline constexpr std::array<ModeName<ValueMode>, 5> kValueModeNames{{
    {ValueMode::WriteRandom, "random", false},
    {ValueMode::WriteZeroes, "zero", false},
    {ValueMode::WriteSpecifiedValue, "set", true},
    {ValueMode::IncreaseBy, "inc", true},
    {ValueMode::DecreaseBy, "dec", true},
}};

inline constexpr std::array<ModeName<AddressMode>, 4> kAddressModeNames{{
    {AddressMode::RandomAddresses, "random", false},
    {AddressMode::SingleAddress, "single", true},
    {AddressMode::RandomInRange, "range", true},
    {AddressMode::AllInRange, "all", true},
}};

inline constexpr std::array<ModeName<SearchCondition>, 3> kSearchConditionNames{{
    {SearchCondition::AllBytes, "all", false},
    {SearchCondition::SpecifiedByte, "byte", true},
    {SearchCondition::ByteRange, "range", true},
}};

// The name of `mode` in `names` (every mode has one).
template <typename Mode, std::size_t Count>
constexpr std::string_view NameOf(const std::array<ModeName<Mode>, Count>& names, Mode mode) {
  for (const ModeName<Mode>& name : names)
    if (name.Value == mode) return name.Name;
  return {};
}

// The entry of `names` called `name`, or none.
template <typename Mode, std::size_t Count>
constexpr const ModeName<Mode>* Named(const std::array<ModeName<Mode>, Count>& names,
                                      std::string_view name) {
  for (const ModeName<Mode>& entry : names)
    if (entry.Name == name) return &entry;
  return nullptr;
}

}  // namespace glitchmill

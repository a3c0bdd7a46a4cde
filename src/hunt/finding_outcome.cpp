#include "hunt/finding_outcome.h"

#include <array>
#include <cstdio>
#include <utility>

namespace glitchmill {
namespace {

constexpr std::array<std::pair<FindingKind, std::string_view>, 4> kNames{{
    {FindingKind::Crash, "crash"},
    {FindingKind::Hang, "hang"},
    {FindingKind::Exit, "exit"},
    {FindingKind::Output, "output"},
}};

}  // namespace

std::string_view FindingKindName(FindingKind kind) {
  for (const auto& [named, name] : kNames)
    if (named == kind) return name;
  return "?";
}

std::optional<FindingKind> FindingKindNamed(std::string_view name) {
  for (const auto& [kind, named] : kNames)
    if (named == name) return kind;
  return std::nullopt;
}

std::string CodeText(const std::optional<std::uint32_t>& code) {
  if (!code) return "-";
  if (*code < 0xC0000000u) return std::to_string(*code);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(*code));
  return text;
}

}  // namespace glitchmill

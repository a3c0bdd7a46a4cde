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

std::string_view CrashCodeName(std::uint32_t code) {
  static constexpr std::pair<std::uint32_t, std::string_view> kNames[] = {
      {1, "SIGHUP"},
      {2, "SIGINT"},
      {3, "SIGQUIT"},
      {4, "SIGILL"},
      {5, "SIGTRAP"},
      {6, "SIGABRT"},
      {7, "SIGBUS"},
      {8, "SIGFPE"},
      {9, "SIGKILL"},
      {10, "SIGUSR1"},
      {11, "SIGSEGV"},
      {12, "SIGUSR2"},
      {13, "SIGPIPE"},
      {14, "SIGALRM"},
      {15, "SIGTERM"},
      {24, "SIGXCPU"},
      {25, "SIGXFSZ"},
      {31, "SIGSYS"},
      {0x80000002u, "DATATYPE_MISALIGNMENT"},
      {0x80000003u, "BREAKPOINT"},
      {0xC0000005u, "ACCESS_VIOLATION"},
      {0xC0000006u, "IN_PAGE_ERROR"},
      {0xC000001Du, "ILLEGAL_INSTRUCTION"},
      {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
      {0xC000008Eu, "FLOAT_DIVIDE_BY_ZERO"},
      {0xC0000094u, "INTEGER_DIVIDE_BY_ZERO"},
      {0xC0000095u, "INTEGER_OVERFLOW"},
      {0xC0000096u, "PRIVILEGED_INSTRUCTION"},
      {0xC00000FDu, "STACK_OVERFLOW"},
      {0xC0000374u, "HEAP_CORRUPTION"},
      {0xC0000409u, "STACK_BUFFER_OVERRUN"},
  };
  for (const auto& [number, name] : kNames)
    if (number == code) return name;
  return {};
}

std::string ShownCodeText(const FindingOutcome& outcome) {
  if (!outcome.Code || outcome.Kind != FindingKind::Crash) return CodeText(outcome.Code);
  const std::string_view name = CrashCodeName(*outcome.Code);
  return name.empty() ? CodeText(outcome.Code) : std::string(name) + " " + CodeText(outcome.Code);
}

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glitchmill {

// How a run that counts came out.
enum class FindingKind {
  Crash,   // Code: the signal or the exception code
  Hang,    // no code
  Exit,    // Code: the exit code
  Output,  // Code: the exit code, the signal or exception code, or none for a hang
};

// "crash", "hang", "exit", "output": as findings.jsonl, the tables and signatures say it.
std::string_view FindingKindName(FindingKind kind);
// The kind a name says, or none for a name that is not one.
std::optional<FindingKind> FindingKindNamed(std::string_view name);

struct FindingOutcome {
  FindingKind Kind = FindingKind::Crash;
  std::optional<std::uint32_t> Code;

  bool operator==(const FindingOutcome&) const = default;
};

// A code as a user reads it: a Windows exception code (0xC0000000 and up) in hexadecimal
// ("0xC0000005"), anything else in decimal; "-" for none.
std::string CodeText(const std::optional<std::uint32_t>& code);

// The name of a crash's code: the POSIX signal (Linux numbers: "SIGSEGV" for 11) or the Windows
// exception ("ACCESS_VIOLATION" for 0xC0000005); empty for a code without a name.
std::string_view CrashCodeName(std::uint32_t code);
// A code as the tables and signatures show it: a crash's with its name before the number
// ("SIGSEGV 11", "ACCESS_VIOLATION 0xC0000005"), any other as CodeText ("exit 4" is no signal).
std::string ShownCodeText(const FindingOutcome& outcome);

}  // namespace glitchmill

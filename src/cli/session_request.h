#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/session_state.h"

namespace CLI {
class App;
}

namespace glitchmill {

// What every subcommand asks of the session it runs in: the source, where the target goes and
// how the generator starts.
struct SessionRequest {
  std::string SourcePath;
  std::optional<std::string> TargetPath;  // --target; otherwise derived beside the source
  bool Overwrite = false;                 // --overwrite: the target is the source itself
  bool FixedTargetName = false;           // --fixed-name
  std::optional<std::uint64_t> Seed;      // --seed; otherwise the clock
};

// The help of the shared options in the words of the subcommand that takes them: what the
// options do is the same, what they are for is the subcommand's.
struct SessionOptionHelp {
  const char* Target;
  const char* Overwrite;
  const char* FixedName;
  const char* Seed;
};

// Add --target, --overwrite (which exclude each other) and --fixed-name, and --seed, to `command`;
// two calls so that each subcommand's help keeps its order. The source is each subcommand's own:
// an argument checked to exist for one, an option for the others.
void AddTargetOptions(CLI::App& command, SessionRequest& request, const SessionOptionHelp& help);
void AddSeedOption(CLI::App& command, SessionRequest& request, const SessionOptionHelp& help);
// The combination file argument (FILE, which must exist) and --source, for the subcommands that
// work through a combination file.
void AddCombosAndSource(CLI::App& command, std::string& combosPath, SessionRequest& request);

// --rows: row numbers counted from 0, separated by commas. Anything else (an empty list, a
// negative or signed number, a word) is a usage error that quotes what was given.
void AddRowsOption(CLI::App& command, std::vector<std::size_t>& rows);

// The session a subcommand runs in: the generator seeded from --seed or else from the clock, the
// source, and the target taken from --target or derived beside the source (the source itself
// with --overwrite).
SessionState StartSession(const SessionRequest& request);

}  // namespace glitchmill

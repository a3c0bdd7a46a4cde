#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The function symbols of the ELF files a traced program's code lies in, read once per file and
// kept for every later run: a hunt reads thousands of stacks in the same few modules.
namespace glitchmill::posix {

struct FunctionSymbol {
  std::string Name;            // demangled where it is a C++ name
  std::uint64_t Start = 0;     // the offset of its first instruction in the file
};

// The function whose code covers `fileOffset` in the ELF file at `path` (which the program mapped
// with identity `fileIdentity`, changed when the file is replaced); none where the file has no
// symbol for it (stripped) or cannot be read. Thread-safe.
std::optional<FunctionSymbol> FunctionAt(const std::string& path, const std::string& fileIdentity,
                                         std::uint64_t fileOffset);

}  // namespace glitchmill::posix

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glitchmill {

// The bytes of the file at `path`; a Failure when it cannot be read or holds more than `most`.
std::string ReadWholeFile(const std::string& path, std::int64_t most);
// Writes `bytes` as the whole of the file at `path`, beside it first and renamed over it, so that
// the file is either the old one or the new one, never a part.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace glitchmill

#pragma once

#include <cstdint>
#include <string>

namespace glitchmill {

// LastAddress of an adopted source: opens the existing file for reading and writing (the access
// a run needs, so a source a run could not change is reported now), measures it in 64 bits and
// closes it. Never below 0: an empty file gives 0 like a file of one byte. Capped at 7FFFFFFF.
// Throws the file failure (kind "EInOutError").
std::int64_t MeasureSourceLastAddress(const std::string& path);

}  // namespace glitchmill

#pragma once

#include <string>

namespace glitchmill {

// The XXH3 128-bit hash of the file at `path`, as 32 lowercase hexadecimal digits: what tells a
// campaign's source from another file (not a defence against a made-up collision). Read in
// pieces, so a large source costs no memory. Throws a Failure when it cannot be read.
std::string SourceHash(const std::string& path);

}  // namespace glitchmill

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/crash_stack.h"

namespace glitchmill {

// How many of the program's own frames make a crash's site: enough to tell two callers of one
// failing function apart, few enough that the same fault reached a little differently is one.
inline constexpr std::size_t kSiteFrames = 3;

// A frame of the C library, the C++ runtime or a sanitizer rather than of the program under
// test: raise and abort, the kill they end in, a sanitizer's own frames (names with a leading
// "__", and the runtime libraries' modules).
bool RuntimeFrame(const StackFrame& frame);

// The site a sanitizer's report in `output` names, addresses removed: from "SUMMARY:
// AddressSanitizer: heap-buffer-overflow (/p/parser+0x1d2) in ReadChunk" the text
// "AddressSanitizer: heap-buffer-overflow in ReadChunk", from UBSan's "f.c:12:5: runtime error:
// signed integer overflow: ..." the text "f.c:12:5: runtime error: signed integer overflow". None
// without a report.
std::optional<std::string> SanitizerSite(std::string_view output);

// Where a re-run crashed, or hung: the sanitizer's site where it reported one, otherwise the
// program's own top frames ("Crash < ReadHeader < main", "parser+0x1176 < parser+0x1184"); none
// when it did neither or no frame of its own was read.
std::optional<std::string> CrashSite(const DebuggedRun& run);

}  // namespace glitchmill

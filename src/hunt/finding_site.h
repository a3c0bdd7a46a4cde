#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narrowing/program_runs_on_copies.h"
#include "platform/stack_reading.h"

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
// signed integer overflow: ..." the text "f.c:12:5: runtime error: signed integer overflow"; a
// stack overflow by its function alone ("AddressSanitizer: stack-overflow in Descend"). None
// without a report.
std::optional<std::string> SanitizerSite(std::string_view output);

// A demangled C++ name as a site gives it: without its return type and parameters
// ("void std::this_thread::sleep_for<long>(std::chrono::duration<long> const&)" gives
// "std::this_thread::sleep_for<long>", "(anonymous namespace)::ReadHeader(char const*)" gives
// "(anonymous namespace)::ReadHeader"); a C name as it is.
std::string ShortFunctionName(std::string_view name);

// Where a run crashed, or hung: the sanitizer's site where its output holds a report, otherwise
// the program's own top frames as read ("ReadHeader+0x1a < Parse < main", "parser+0x1176 <
// parser+0x1150"): the innermost frame of a crash by its instruction, the others by their
// function, so that one fault is one site however its function was reached. None when it did
// neither or no frame of its own was read.
std::optional<std::string> CrashSite(const StackReading& reading, std::string_view output);

// How a run counts, a sanitizer's report included: a program that reported one and exited
// counts as a crash with an abort's code, whatever code it exited with (its options may be the
// user's, without abort_on_error).
TrialOutcome CountedOutcome(const ReadTrial& trial);

// The stack as a finding keeps it, a line a frame: "ReadHeader+0x1a (parser+0x1176)",
// "parser+0x1176".
std::vector<std::string> StackLines(const StackReading& reading);

}  // namespace glitchmill

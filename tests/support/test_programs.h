#pragma once

// The programs the tests run, where the build put them. Each test program gets its own generated
// unit that defines the ones it uses (glitchmill_test_programs in tests/CMakeLists.txt): the build
// folder's path, which differs from one clone to the next, is then compiled into that unit alone,
// and every other unit compiles the same wherever the clone lies (a compiler cache finds it).
namespace glitchmill::testing::programs {

extern const char* const kCli;
// Chokes on chosen damaged bytes (tests/narrowing/picky_parser.cpp).
extern const char* const kPickyParser;
// Has planted crashes, an abort and a hang (tests/hunt/fault_parser.cpp).
extern const char* const kFaultParser;
// Seven planted faults, one bucket each (tests/platform/planted_faults.cpp): built plain, and on
// Linux also stripped and with AddressSanitizer.
extern const char* const kPlantedFaults;
extern const char* const kPlantedFaultsStripped;
extern const char* const kPlantedFaultsAsan;
// Writes the arguments it was given to a file (tests/testhost/argv_recorder.cpp).
extern const char* const kArgvRecorder;
// Ends as its arguments say (tests/platform/outcome_program.cpp).
extern const char* const kOutcomeProgram;
// A parser whose answers lie behind nested checks (tests/platform/coverage_subject.cpp): built
// with AFL++'s compilers, plain and persistent (empty where they are not), and without them.
extern const char* const kCoverageSubject;
extern const char* const kCoverageSubjectPersistent;
extern const char* const kCoverageSubjectPlain;
// The window's picture decoder.
extern const char* const kDecoder;
// A folder of Qt plugins with an image format whose reader crashes or hangs on demand.
extern const char* const kFaultImagePlugins;

}  // namespace glitchmill::testing::programs

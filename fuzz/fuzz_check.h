#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzzed code broke: stop at once, so the fuzzer (or the replay) reports the input.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

#pragma once

// For the few functions of the hot loop whose call costs more than their body; the compilers'
// own judgement stops inlining them once they grow past a size limit.
#if defined(_MSC_VER) && !defined(__clang__)
#define GLITCHMILL_ALWAYS_INLINE __forceinline
#else
#define GLITCHMILL_ALWAYS_INLINE inline __attribute__((always_inline))
#endif

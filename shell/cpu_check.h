// What the processor offers beyond the baseline of its architecture, asked
// once: x86-64 promises SSE2, the faster conversions need SSSE3, and the
// widest ones AVX2.
#pragma once

#ifdef __SSE2__
// True when the processor runs SSSE3 instructions (pshufb above all).
inline bool has_ssse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// True when it runs AVX2 instructions (pshufb and the rest on 32 bytes).
inline bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// A function that uses AVX2 in a build for any x86-64: called only where
// has_avx2(); the second for the small ones inlined into such a function.
#define HEXPAIR_AVX2 __attribute__((target("avx2")))
#define HEXPAIR_AVX2_INLINE __attribute__((target("avx2"), always_inline))
#endif

// Sixteen byte lanes as the vector conversions write their constants, and
// the shuffles that move a piece down: shared by the fast dump label and the
// fast reading of dump lines.
#pragma once

#ifdef __SSE2__
#include <array>
#include <cstddef>
#include <emmintrin.h>

using Lanes = std::array<char, 16>;

inline __m128i load(const Lanes &lanes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes.data()));
}

// kLaneShifts[s], as a pshufb mask, moves the lanes down by s and zeroes
// the top s.
inline constexpr auto kLaneShifts = [] {
  std::array<Lanes, 16> shifts{};
  for (std::size_t s = 0; s < 16; ++s)
    for (std::size_t i = 0; i < 16; ++i)
      shifts[s][i] = i + s < 16 ? static_cast<char>(i + s) : -1;
  return shifts;
}();
#endif

// The text of --ascii: a byte compared with the printable range, or
// sixteen at once with two signed comparisons.
#include "ascii_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void put_record_texts_bytewise(const unsigned char *records, std::size_t count,
                               char *out, std::size_t stride) {
  for (std::size_t r = 0; r < count; ++r)
    for (std::size_t i = 0; i < kRecordLength; ++i)
      out[r * stride + i] = shown_character(records[r * kRecordLength + i]);
}

#ifdef __SSE2__
// As signed bytes, those from 80h on are below zero: "above 1Fh and below
// 7Fh" leaves exactly 20h to 7Eh.
void put_record_texts_sse2(const unsigned char *records, std::size_t count,
                           char *out, std::size_t stride) {
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  const __m128i dots = _mm_set1_epi8('.');
  for (std::size_t r = 0; r < count; ++r) {
    __m128i bytes = _mm_loadu_si128(
        reinterpret_cast<const __m128i *>(records + r * kRecordLength));
    __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(bytes, below),
                                  _mm_cmplt_epi8(bytes, above));
    __m128i text = _mm_or_si128(_mm_and_si128(shown, bytes),
                                _mm_andnot_si128(shown, dots));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + r * stride), text);
  }
}
#endif

void put_record_texts(const unsigned char *records, std::size_t count,
                      char *out, std::size_t stride) {
#if HEXPAIR_FAST_PATHS && defined(__SSE2__)
  put_record_texts_sse2(records, count, out, stride);
#else
  put_record_texts_bytewise(records, count, out, stride);
#endif
}

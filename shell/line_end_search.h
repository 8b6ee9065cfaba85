// The search for the next byte that ends a listing line (CR, LF or the end
// mark 1Ah). A listing line is mostly text and this runs for every byte of
// it, so it tests a block of bytes at a time: sixteen with SSE2, which
// every x86-64 has, eight with a word test elsewhere. Both are defined on
// every build that can compile them, so that the tests run both.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

constexpr unsigned char kEndMark = 0x1A; // end of text in a listing

// CR, LF and the end mark, by byte: one load a test.
constexpr auto kEndsLine = [] {
  std::array<bool, 256> ends{};
  ends['\r'] = ends['\n'] = ends[kEndMark] = true;
  return ends;
}();

inline bool ends_line(unsigned char b) {
  return kEndsLine[b];
}

// The index of the first CR, LF or end mark in bytes [from, length), or the
// length when there is none: one byte at a time.
inline std::size_t find_line_end_bytewise(const unsigned char *bytes,
                                          std::size_t from,
                                          std::size_t length) {
  while (from < length && !ends_line(bytes[from]))
    ++from;
  return from;
}

// True when one of eight bytes is below 1Bh: only then can they hold a CR,
// an LF or the end mark. A word of text bytes never gives true.
inline bool may_hold_line_end(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  return ((word - ones * (kEndMark + 1)) & ~word & highs) != 0;
}

// The same, eight bytes a test up to the word that may hold a line end.
inline std::size_t find_line_end_by_words(const unsigned char *bytes,
                                          std::size_t from,
                                          std::size_t length) {
  for (; from + 8 <= length; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + from, 8);
    if (may_hold_line_end(word)) break;
  }
  return find_line_end_bytewise(bytes, from, length);
}

#ifdef __SSE2__
// Bit i set when byte i of the sixteen at `at` is a CR, an LF or the mark.
// Of all bytes only LF (0Ah) and the mark (1Ah) give 1Ah with bit 4 set,
// so two comparisons tell all three.
inline unsigned line_end_bits(const unsigned char *at) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  __m128i lf_or_mark =
      _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x10)),
                     _mm_set1_epi8(static_cast<char>(kEndMark)));
  __m128i cr = _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lf_or_mark, cr)));
}

// The same, sixteen bytes a test, and the exact index from the bits.
inline std::size_t find_line_end_sse2(const unsigned char *bytes,
                                      std::size_t from, std::size_t length) {
  for (; from + 16 <= length; from += 16)
    if (unsigned bits = line_end_bits(bytes + from))
      return from + static_cast<std::size_t>(std::countr_zero(bits));
  if (from == length || length < 16)
    return find_line_end_bytewise(bytes, from, length);
  // Fewer than sixteen bytes are left: the last sixteen of the data are
  // tested instead, without the bits of those before `from`.
  std::size_t last = length - 16;
  unsigned bits = line_end_bits(bytes + last) >> (from - last);
  return bits == 0 ? length
                   : from + static_cast<std::size_t>(std::countr_zero(bits));
}
#endif

inline std::size_t find_line_end(const unsigned char *bytes, std::size_t from,
                                 std::size_t length) {
  // A line of one token of two digits, one on each line, ends two bytes
  // on: looked at first, at the cost of one comparison for other lines.
  if (from + 2 < length && ends_line(bytes[from + 2]) &&
      !ends_line(bytes[from]) && !ends_line(bytes[from + 1]))
    return from + 2;
#ifdef __SSE2__
  return find_line_end_sse2(bytes, from, length);
#else
  return find_line_end_by_words(bytes, from, length);
#endif
}

// Dump lines with AVX2: two records in the two halves of a register, their
// digits looked up and shuffled into the three pieces of their tokens as
// hex_tokens.cpp does with SSSE3, then each line put together by swapping
// halves and stored in pieces of 32 bytes at its place: the tokens with
// the line end or the text's start after them, the text's end with the
// line end. Lines are stored in order, so that each one's stores past its
// end are overwritten by the next.
#include "dump_lines_avx2.h"

#ifdef __SSE2__

#include "cpu_check.h"
#include "hex_digits.h"
#include "hex_tokens.h"

#include <array>
#include <cstring>
#include <immintrin.h>

namespace {

using Lanes = std::array<char, 16>;

// Where each character of a record's three 16-byte pieces of tokens comes
// from: token k is characters 3k (high digit), 3k + 1 (low digit) and
// 3k + 2 (the blank); its digits are pair k % 8 of the first (k < 8) or of
// the second half of the digit pairs. -1 gives zero, where the blank goes.
constexpr std::array<Lanes, 3> pair_lanes(bool second) {
  std::array<Lanes, 3> lanes{};
  for (std::size_t at = 0; at < 48; ++at) {
    const std::size_t token = at / 3;
    const bool mine = at % 3 != 2 && (token >= 8) == second;
    lanes[at / 16][at % 16] =
        mine ? static_cast<char>(2 * (token % 8) + at % 3) : char{-1};
  }
  return lanes;
}
constexpr std::array<Lanes, 3> kFirstPairs = pair_lanes(false);
constexpr std::array<Lanes, 3> kSecondPairs = pair_lanes(true);

constexpr std::array<Lanes, 3> kBlanks = [] {
  std::array<Lanes, 3> blanks{};
  for (std::size_t at = 0; at < 48; ++at)
    blanks[at / 16][at % 16] = at % 3 == 2 ? ' ' : 0;
  return blanks;
}();

constexpr std::string_view kTextStart = "; |";

// The same sixteen lanes in both halves.
HEXPAIR_AVX2_INLINE inline __m256i both_halves(const char *lanes) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes)));
}
HEXPAIR_AVX2_INLINE inline __m256i both_halves(const Lanes &lanes) {
  return both_halves(lanes.data());
}

HEXPAIR_AVX2_INLINE inline void store32(char *at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(at), v);
}

HEXPAIR_AVX2_INLINE inline void store16(char *at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at), v);
}

// The characters that go after the tokens (the line end, or "; |" and the
// text's first thirteen characters) and, with the text, after those (the
// text's last three, "|" and the line end), as the text's lanes shifted
// into place with these constants put in.
Lanes after_tokens(bool text, std::string_view line_end) {
  Lanes lanes{};
  if (text) {
    kTextStart.copy(lanes.data(), kTextStart.size());
  } else {
    line_end.copy(lanes.data(), line_end.size());
  }
  return lanes;
}
Lanes after_text(std::string_view line_end) {
  Lanes lanes{};
  lanes[3] = '|';
  line_end.copy(lanes.data() + 4, line_end.size());
  return lanes;
}

// The label of an address of `digits` digits, "/", the digits and ": ", in
// the first 3 + digits lanes: the sixteen digits of the address looked up,
// then the last `digits` of them moved after the "/".
struct Labels {
  __m128i nibble, hex, shuffle, marks;
  HEXPAIR_AVX2_INLINE explicit Labels(std::size_t digits)
      : nibble(_mm_set1_epi8(0x0F)),
        hex(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kHexDigits))) {
    Lanes order{}, constants{};
    for (std::size_t lane = 0; lane < 16; ++lane)
      order[lane] = lane >= 1 && lane <= digits
                        ? static_cast<char>(16 - digits + lane - 1)
                        : char{-1};
    constants[0] = '/';
    constants[digits + 1] = ':';
    constants[digits + 2] = ' ';
    shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i *>(order.data()));
    marks =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(constants.data()));
  }

  HEXPAIR_AVX2_INLINE __m128i operator()(std::uint64_t address) const {
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(
        __builtin_bswap64(address))); // the most significant byte first
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i sixteen = _mm_shuffle_epi8(hex, _mm_unpacklo_epi8(high, low));
    return _mm_or_si128(_mm_shuffle_epi8(sixteen, shuffle), marks);
  }
};

// The lines of one shape: with labels, with the text, and a line end of
// CR LF or of LF.
template <bool kLabels, bool kText>
HEXPAIR_AVX2 void lines_of_shape(const unsigned char *records,
                                 std::size_t count, std::uint64_t address,
                                 std::size_t digits, std::size_t stride,
                                 std::string_view line_end, char *out) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i hex = both_halves(kHexDigits); // without the terminating zero
  const __m256i first0 = both_halves(kFirstPairs[0]);
  const __m256i first1 = both_halves(kFirstPairs[1]);
  const __m256i second1 = both_halves(kSecondPairs[1]);
  const __m256i second2 = both_halves(kSecondPairs[2]);
  const __m256i blanks0 = both_halves(kBlanks[0]);
  const __m256i blanks1 = both_halves(kBlanks[1]);
  const __m256i blanks2 = both_halves(kBlanks[2]);
  const __m256i after = both_halves(after_tokens(kText, line_end));
  const __m256i tail = both_halves(after_text(line_end));
  const __m256i printable_low = _mm256_set1_epi8(0x1F);
  const __m256i printable_high = _mm256_set1_epi8(0x7F);
  const __m256i dots = _mm256_set1_epi8('.');
  const Labels labels(kLabels ? digits : 4);
  const std::size_t label = kLabels ? digits + 3 : 0;
  // The last line and what its stores write past it: a label of 16, 80
  // characters from the label on.
  alignas(32) char last_line[16 + 80];
  for (std::size_t r = 0; r < count; r += 2) {
    // Two records, or the last one alone in the first half.
    const __m256i bytes =
        r + 1 < count
            ? _mm256_loadu_si256(
                  reinterpret_cast<const __m256i *>(records + 16 * r))
            : _mm256_castsi128_si256(_mm_loadu_si128(
                  reinterpret_cast<const __m128i *>(records + 16 * r)));
    const __m256i high = _mm256_shuffle_epi8(
        hex, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const __m256i low =
        _mm256_shuffle_epi8(hex, _mm256_and_si256(bytes, nibble));
    const __m256i pairs0 = _mm256_unpacklo_epi8(high, low);
    const __m256i pairs1 = _mm256_unpackhi_epi8(high, low);
    const __m256i piece0 =
        _mm256_or_si256(_mm256_shuffle_epi8(pairs0, first0), blanks0);
    const __m256i piece1 =
        _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(pairs0, first1),
                                        _mm256_shuffle_epi8(pairs1, second1)),
                        blanks1);
    const __m256i piece2 =
        _mm256_or_si256(_mm256_shuffle_epi8(pairs1, second2), blanks2);
    // After the tokens: the line end, or "; |" and the text, 20h to 7Eh as
    // itself and every other byte as "." (signed, 80h on are below zero).
    __m256i next = after, last = tail;
    if constexpr (kText) {
      const __m256i shown =
          _mm256_and_si256(_mm256_cmpgt_epi8(bytes, printable_low),
                           _mm256_cmpgt_epi8(printable_high, bytes));
      const __m256i text = _mm256_or_si256(_mm256_and_si256(shown, bytes),
                                           _mm256_andnot_si256(shown, dots));
      next = _mm256_or_si256(_mm256_slli_si256(text, 3), after);
      last = _mm256_or_si256(_mm256_srli_si256(text, 13), tail);
    }
    for (std::size_t half = 0; half < 2 && r + half < count; ++half) {
      char *line =
          r + half + 1 == count ? last_line : out + (r + half) * stride;
      if constexpr (kLabels) store16(line, labels(address + 16 * (r + half)));
      char *tokens = line + label;
      // The halves of the record's pieces, and of what goes after them.
      if (half == 0) {
        store32(tokens, _mm256_permute2x128_si256(piece0, piece1, 0x20));
        // Without the text, the half after the tokens is the same in both.
        store32(tokens + 32, kText
                                 ? _mm256_permute2x128_si256(piece2, next, 0x20)
                                 : _mm256_blend_epi32(piece2, next, 0xF0));
        if constexpr (kText) store16(tokens + 64, _mm256_castsi256_si128(last));
      } else {
        store32(tokens, _mm256_permute2x128_si256(piece0, piece1, 0x31));
        store32(tokens + 32, _mm256_permute2x128_si256(piece2, next, 0x31));
        if constexpr (kText)
          store16(tokens + 64, _mm256_extracti128_si256(last, 1));
      }
    }
  }
  if (count > 0) std::memcpy(out + (count - 1) * stride, last_line, stride);
}

} // namespace

HEXPAIR_AVX2 bool put_dump_lines_avx2(const unsigned char *records,
                                      std::size_t count, std::uint64_t address,
                                      std::size_t digits, std::size_t stride,
                                      const LineShape &shape, char *out) {
  if (shape.addresses && digits > 13) return false; // a label of 17 or more
  auto lines = shape.addresses ? (shape.text ? lines_of_shape<true, true>
                                             : lines_of_shape<true, false>)
                               : (shape.text ? lines_of_shape<false, true>
                                             : lines_of_shape<false, false>);
  lines(records, count, address, digits, stride, shape.line_end, out);
  return true;
}

#endif
